/*
 * Builds a heading, a grid of slots and a hint label once in the constructor and afterwards only
 * changes their contents. Every refresh runs through abgleichen, which reads the whole state from
 * the model and overwrites all eight slots, so it may be called at any time and any number of
 * times. User actions take the opposite path: a slot calls one of its stored closures, which acts
 * on the model or on the caller's callback and leaves the slot itself alone.
 */
#include "PlattenkisteAnsicht.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "AppModell.h"
#include "PlattenFach.h"
#include "Studio.h"

namespace {

// HexRgb leaves out alpha, so a half-transparent colour comes out opaque. Pure red gives "color:
// #ff0000;".
QString farbStil(const QColor& c) { return QStringLiteral("color: %1;").arg(c.name(QColor::HexRgb)); }

}  // namespace

PlattenkisteAnsicht::PlattenkisteAnsicht(AppModell& modell, int64_t teller, std::function<void(int64_t)> zuweisen,
                                         double groesse, QWidget* eltern, DrehendePlatte::Umfeld plattenUmfeld)
    : QWidget(eltern), modell_(modell), teller_(teller), hinweis_(new QLabel(this)) {
    // Turntables count from zero in code and from one in object names and visible text: teller 0
    // becomes "plattenkiste1".
    setObjectName(QStringLiteral("plattenkiste") + QString::number(teller + 1));
    auto* spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(18, 18, 18, 18);
    spalte->setSpacing(14);

    auto* kopf = new QHBoxLayout;
    kopf->setSpacing(8);
    auto* titel = new QLabel(tr("Plattenkiste"), this);
    QFont f = titel->font();
    f.setPixelSize(15);
    f.setWeight(QFont::DemiBold);
    titel->setFont(f);
    titel->setStyleSheet(farbStil(Studio::text));
    auto* nummer = new QLabel(tr("Teller %1").arg(teller + 1), this);
    nummer->setObjectName(QStringLiteral("kistenTeller"));
    f.setPixelSize(12);
    f.setWeight(QFont::Medium);
    nummer->setFont(f);
    nummer->setStyleSheet(farbStil(Studio::spurFarbe(teller)));
    kopf->addWidget(titel, 0, Qt::AlignBaseline);
    kopf->addWidget(nummer, 0, Qt::AlignBaseline);
    kopf->addStretch(1);
    spalte->addLayout(kopf);

    auto* gitter = new QGridLayout;
    gitter->setHorizontalSpacing(12);
    gitter->setVerticalSpacing(12);
    for (int64_t i = 0; i < 8; ++i) {
        // The closures copy this pointer and the two indices, so they stay right after the loop
        // moves on. They do not own the model, which has to outlive the slots.
        AppModell* m = &modell_;
        PlattenFach::Aktionen a;
        // Closing the crate can take down the popover that holds this very slot while the closure
        // is still running. That works because the button hides the popover and deletes it later,
        // not at once.
        a.laden = [m, teller, i] {
            m->platteLaden(teller, i, true);
            m->kisteOffenSetzen(std::nullopt);  // the popover closes once a record is put on
        };
        // Calling an empty std::function would throw, so without a callback the slot's request
        // does nothing.
        a.zuweisen = [zuweisen, i] {
            if (zuweisen) zuweisen(i);
        };
        a.leeren = [m, teller, i] { m->platteLeeren(teller, i); };
        a.ablegen = [m, teller, i](int64_t von) { (void)m->schleifeAblegen(von, teller, i); };
        auto* fach = new PlattenFach(i, teller, groesse, std::move(a), this, plattenUmfeld);
        faecher_[static_cast<size_t>(i)] = fach;
        // Slots fill row by row: slot 5 lands in row 1, column 1.
        gitter->addWidget(fach, static_cast<int>(i / 4), static_cast<int>(i % 4), Qt::AlignCenter);
    }
    spalte->addLayout(gitter);

    hinweis_->setObjectName(QStringLiteral("kistenHinweis"));
    hinweis_->setWordWrap(true);
    // As wide as the grid (4 × slot + 84); a fixed width lets the label
    // report the height its wrapped lines need.
    hinweis_->setFixedWidth(static_cast<int>(4 * groesse + 84));
    QFont klein = hinweis_->font();
    klein.setPixelSize(11);
    hinweis_->setFont(klein);
    hinweis_->setStyleSheet(farbStil(Studio::textSchwach));
    hinweis_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    spalte->addWidget(hinweis_, 0, Qt::AlignLeading);

    // The signals' arguments are dropped, so a change on any track refreshes all slots. That is
    // needed because the slots also list the other turntables' loops.
    connect(&modell_, &AppModell::kisteGeaendert, this, &PlattenkisteAnsicht::abgleichen);
    connect(&modell_, &AppModell::kisteGeladenGeaendert, this, &PlattenkisteAnsicht::abgleichen);
    connect(&modell_, &AppModell::spurenGeaendert, this, &PlattenkisteAnsicht::abgleichen);
    connect(&modell_, &AppModell::spurGeaendert, this, &PlattenkisteAnsicht::abgleichen);
    // The first fill happens before the view is shown, so the hint already has its text when the
    // popover is measured.
    abgleichen();
}

QString PlattenkisteAnsicht::hinweisMitPfeil() {
    return tr("Klick legt die Platte auf, Autoslice ist dann aus. Leeres Fach (Pfeil): Klick legt die Aufnahme dieses "
              "Tellers ab, gespeichert als WAV. Rechtsklick: ersetzen, leeren, WAV zuweisen.");
}

QString PlattenkisteAnsicht::hinweisOhnePfeil() {
    return tr("Klick legt die Platte auf, Autoslice ist dann aus. Leeres Fach: Klick weist eine WAV zu. Rechtsklick: "
              "Schleife eines Tellers ablegen, ersetzen oder leeren.");
}

QString PlattenkisteAnsicht::hinweis() const { return hinweis_->text(); }

void PlattenkisteAnsicht::wenigBewegungSetzen(bool an) {
    for (PlattenFach* f : faecher_) f->wenigBewegungSetzen(an);
}

void PlattenkisteAnsicht::abgleichen() {
    const auto t = static_cast<size_t>(teller_);
    // Only tracks that are playing or paused count as holding a loop. With track 0 playing, 1
    // recording and 2 paused, the list is 0, 2.
    std::vector<int64_t> belegt;
    for (const SpurAnzeige& s : modell_.spuren())
        if (s.zustand == Spurzustand::wiedergabe || s.zustand == Spurzustand::pause) belegt.push_back(s.id);
    std::sort(belegt.begin(), belegt.end());
    const bool eigene = modell_.eigeneSchleife(teller_);
    const std::optional<int64_t> geladen = modell_.kisteGeladen()[t];
    for (int64_t i = 0; i < 8; ++i) {
        PlattenFach::Stand s;
        // Without a crate entry for this turntable, datei keeps its default.
        if (t < modell_.kiste().size()) s.datei = modell_.kiste()[t][static_cast<size_t>(i)];
        // An empty optional equals no index, so no slot is marked when the loop is not from the
        // crate; otherwise exactly the matching one is.
        s.geladen = geladen == std::optional<int64_t>(i);
        s.direktAblegen = eigene;
        s.belegteTeller = belegt;
        faecher_[static_cast<size_t>(i)]->standSetzen(std::move(s));
    }
    const QString text = eigene ? hinweisMitPfeil() : hinweisOhnePfeil();
    if (hinweis_->text() != text) hinweis_->setText(text);
}

void PlattenkisteAnsicht::showEvent(QShowEvent* ereignis) {
    QWidget::showEvent(ereignis);
    // The explicit refresh afterwards makes the slots current whether or not reading the crate
    // emitted a signal.
    modell_.kisteLesen();
    abgleichen();
}

void PlattenkisteAnsicht::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient grund(0, 0, 0, height());
    grund.setColorAt(0.0, Studio::grau(0.17));
    grund.setColorAt(1.0, Studio::grau(0.10));
    p.fillRect(rect(), grund);
}
