/*
 * Builds a one-row footer from two level bars, a status line and a gesture hint, and feeds the
 * bars from the model's live values. One setting decides whether the pair of bars is visible; its
 * show and hide events in turn start and stop the timer that drives them.
 */
#include "Fussleiste.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include "AppModell.h"
#include "Einstellungen.h"
#include "Pegelbalken.h"
#include "Statuszeile.h"
#include "Studio.h"
#include "Tastenbelegung.h"

// The bars take paar_ as their parent, so paar_ must stay declared before them in the class:
// members are initialised in declaration order.
Fussleiste::Fussleiste(AppModell& modell, QWidget* eltern)
    : Rackleiste(new QWidget, eltern),
      modell_(modell),
      paar_(new QWidget),
      eingang_(new Pegelbalken(tr("Eingang"), Studio::srgb(0.95, 0.65, 0.25), paar_)),
      summe_(new Pegelbalken(tr("Summe"), Studio::srgb(0.4, 0.78, 0.45), paar_)),
      status_(new Statuszeile(modell)),
      hinweis_(new QLabel) {
    setObjectName(QStringLiteral("fussleiste"));
    QWidget* reihe = inhalt();
    reihe->setFixedHeight(kZeilenHoehe);

    paar_->setObjectName(QStringLiteral("pegelbalken"));
    eingang_->setObjectName(QStringLiteral("pegelEingang"));
    summe_->setObjectName(QStringLiteral("pegelSumme"));
    auto* paarLage = new QHBoxLayout(paar_);
    paarLage->setContentsMargins(0, 0, 0, 0);
    paarLage->setSpacing(14);
    paarLage->addWidget(eingang_, 0, Qt::AlignVCenter);
    paarLage->addWidget(summe_, 0, Qt::AlignVCenter);
    // Has to be in place before the pair is first shown, or the event that starts the timer would
    // be missed.
    paar_->installEventFilter(this);

    hinweis_->setObjectName(QStringLiteral("gestenHinweis"));
    hinweis_->setText(Tastenbelegung::lesbar(
        tr("Klick: aufnehmen → abspielen → Pause · Ziehen: scratchen · ⇧-Klick Overdub · ⌥-Klick löschen · Tasten 1–4 "
           "· ⌘S sichern · Kopfhörer empfohlen")));
    hinweis_->setTextFormat(Qt::PlainText);
    hinweis_->setWordWrap(true);
    hinweis_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont klein = hinweis_->font();
    klein.setPixelSize(10);
    hinweis_->setFont(klein);
    QPalette p = hinweis_->palette();
    p.setColor(QPalette::WindowText, Studio::textSchwach);
    hinweis_->setPalette(p);

    // The layout belongs to `reihe`, so adding the pair, the status line and the hint makes them
    // its children and hands over their ownership.
    auto* lage = new QHBoxLayout(reihe);
    lage->setContentsMargins(0, 0, 0, 0);
    lage->setSpacing(14);
    lage->addWidget(paar_, 0, Qt::AlignVCenter);
    lage->addWidget(status_, 1, Qt::AlignVCenter);
    lage->addWidget(hinweis_, 0, Qt::AlignVCenter);

    // At most 30 steps a second: a precise timer at 34 ms never exceeds it.
    takt_.setTimerType(Qt::PreciseTimer);
    // 1000 / 34 is about 29.4 steps a second; 33 would already give 30.3.
    takt_.setInterval(34);
    connect(&takt_, &QTimer::timeout, this, &Fussleiste::pegelTakt);
    connect(&Einstellungsmelder::instanz(), &Einstellungsmelder::geaendert, this, [this](const QString& schluessel) {
        if (schluessel == QLatin1String(Einstellungen::fluoreszenz.schluessel())) einstellungLesen();
    });
    // The signal reports only later changes, so the current setting is applied once here.
    einstellungLesen();
}

void Fussleiste::einstellungLesen() {
    // While the level meter is on it shows these levels: the bars leave and
    // take no space.
    paar_->setVisible(!Einstellungen::fluoreszenz.lesen());
}

void Fussleiste::pegelTakt() {
    eingang_->wertSetzen(modell_.live().eingang);
    summe_->wertSetzen(modell_.live().summe);
}

bool Fussleiste::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (objekt == paar_) {
        // The timeline runs only while the bars can be seen.
        if (ereignis->type() == QEvent::Show) {
            // Fetches the levels at once, so the bars do not show old values until the first
            // timeout.
            pegelTakt();
            takt_.start();
        } else if (ereignis->type() == QEvent::Hide) {
            takt_.stop();
        }
    }
    // The event is only observed, and the base class decides whether it is consumed.
    return Rackleiste::eventFilter(objekt, ereignis);
}
