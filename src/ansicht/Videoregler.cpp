/*
 * Lays out two knobs, two buttons and an effect menu by hand and keeps them in step with the
 * model. A control calls the model, and the display comes back through the model's change signals,
 * which run anzeigen(), menueBauen() or auswahlZeigen(). A changed effect list rebuilds the menu,
 * while a changed choice moves the check mark and the button's title. The widget holds no copy of
 * the model's values, so each refresh reads them again.
 */
#include "Videoregler.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

#include "AppModell.h"
#include "Beschriftung.h"
#include "Drehregler.h"
#include "Studio.h"

namespace {

constexpr int kSpur = 4;
// The knobs are built with this width and anordnen() steps by the same one, so both places have to
// change together.
constexpr double kKnopfBreite = 46, kKnopfDurchmesser = 32;
constexpr int kRandX = 10, kRandY = 6;

// Scales the font to 85 %, so 12 pt becomes 10.2 pt. The floor of 1.0 matters because pointSizeF()
// is -1 for a font sized in pixels and setPointSizeF() needs a value above zero.
void klein(QWidget* w) {
    QFont f = w->font();
    f.setPointSizeF(std::max(1.0, f.pointSizeF() * 0.85));
    w->setFont(f);
}

}  // namespace

// Each child has this widget as its parent, which deletes it, so the raw pointers need no cleanup.
// The signals are connected first; anzeigen() and menueBauen() then fill in whatever state the
// model already has.
Videoregler::Videoregler(AppModell& modell, const QColor& farbe, QWidget* eltern)
    : QWidget(eltern),
      modell_(modell),
      farbe_(farbe),
      lautstaerke_(new Drehregler(tr("Lautstärke"), Studio::srgb(0.40, 0.78, 0.45), true, false, kKnopfBreite,
                                  kKnopfDurchmesser, QStringLiteral("lautstaerke5"), this)),
      staerke_(new Drehregler(tr("Effekt"), farbe, false, false, kKnopfBreite, kKnopfDurchmesser,
                              QStringLiteral("videostaerke"), this)),
      kamera_(new QPushButton(Beschriftung::woertlich(tr("Kamera")), this)),
      laden_(new QPushButton(Beschriftung::woertlich(tr("Video …")), this)),
      effekt_(new QToolButton(this)),
      menue_(new QMenu(this)) {
    setObjectName(QStringLiteral("videoregler"));
    setAttribute(Qt::WA_NoSystemBackground);

    lautstaerke_->setObjectName(QStringLiteral("lautstaerke5"));
    // Writes the value, then reads it back, so the knob shows what the model holds even if that
    // differs from the position turned to.
    lautstaerke_->aendern = [this](float w) {
        modell_.lautstaerke(kSpur, w);
        lautstaerke_->wertSetzen(modell_.spur(kSpur).lautstaerke);
    };
    staerke_->setObjectName(QStringLiteral("videostaerke"));
    staerke_->setToolTip(tr("Stärke des Bildeffekts im Etikett: 0 = Originalbild, ganz rechts = nur Effekt"));
    staerke_->aendern = [this](float w) {
        modell_.videoEffektStaerkeSetzen(w);
        staerke_->wertSetzen(modell_.videoEffektStaerke());
    };

    kamera_->setObjectName(QStringLiteral("kamera"));
    kamera_->setCheckable(true);
    kamera_->setToolTip(tr("Kamera ein: Ein Klick auf den Video-Teller nimmt Bild und Ton zusammen als Schleife auf"));
    // The switch shows the model's state; a click asks the model to change it.
    connect(kamera_, &QPushButton::clicked, this, [this] {
        modell_.kameraUmschalten();
        // A checkable button has already flipped itself when clicked arrives. Setting it from the
        // model takes that back if the camera did not change.
        kamera_->setChecked(modell_.kameraAn());
    });
    laden_->setObjectName(QStringLiteral("videoLaden"));
    laden_->setToolTip(tr("Videodatei laden: Bild auf den Filmstreifen, Ton auf den Innenring (ein Abschnitt passend "
                          "zum Takt)"));
    connect(laden_, &QPushButton::clicked, this, [this] { modell_.videoOeffnen(); });
    for (QPushButton* b : {kamera_, laden_}) {
        klein(b);
        b->setStyleSheet(QStringLiteral("text-align: left; padding: 2px 6px;"));
    }

    effekt_->setObjectName(QStringLiteral("videoEffekt"));
    effekt_->setAutoRaise(true);  // borderless
    effekt_->setPopupMode(QToolButton::InstantPopup);
    effekt_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    effekt_->setMenu(menue_);
    klein(effekt_);

    connect(&modell_, &AppModell::spurGeaendert, this, [this](int i) {
        if (i == kSpur) anzeigen();
    });
    // The list deduces a single type, so these signals must share one signature; a signal with
    // other parameters needs its own connect.
    for (auto signal : {&AppModell::kameraAnGeaendert, &AppModell::videoLaedtGeaendert,
                        &AppModell::videoEffektStaerkeGeaendert})
        connect(&modell_, signal, this, &Videoregler::anzeigen);
    connect(&modell_, &AppModell::videoEffektListeGeaendert, this, &Videoregler::menueBauen);
    // A choice only moves the check mark: the entry that was triggered may
    // still be delivering its signal, so it must not be deleted here.
    connect(&modell_, &AppModell::videoEffektGeaendert, this, &Videoregler::auswahlZeigen);
    anzeigen();
    menueBauen();
}

void Videoregler::farbeSetzen(const QColor& farbe) {
    // Among the drawing done here only the border uses the colour, so a repaint is enough.
    farbe_ = farbe;
    update();
}

// Reads all its values again whichever signal came, so calls may repeat or arrive in any order.
// setChecked() does not emit clicked, so showing the camera state cannot switch the camera.
void Videoregler::anzeigen() {
    lautstaerke_->wertSetzen(modell_.spur(kSpur).lautstaerke);
    staerke_->wertSetzen(modell_.videoEffektStaerke());
    kamera_->setChecked(modell_.kameraAn());
    laden_->setEnabled(!modell_.videoLaedt());
}

QAction* Videoregler::effektKnopf(const Videoeffekte::Eintrag& eintrag, QMenu* menue) {
    const QString titel = QCoreApplication::translate("AppModell", eintrag.titel.c_str());
    // Without a chosen effect the optional is empty and compares unequal to every name, so the
    // entry starts unchecked.
    const bool gewaehlt = modell_.videoEffekt() == eintrag.name;
    QAction* a = menue->addAction(Beschriftung::woertlich(titel));
    // The object name is the key by which auswahlZeigen() finds the chosen entry again; the
    // visible title is translated and would not do.
    a->setObjectName(QString::fromStdString(eintrag.name));
    a->setCheckable(true);
    a->setChecked(gewaehlt);
    // The name is copied into the lambda, because the action can outlive the list entry passed in
    // here.
    connect(a, &QAction::triggered, this, [this, name = eintrag.name] { modell_.videoEffektSetzen(name); });
    return a;
}

void Videoregler::menueBauen() {
    // clear() deletes the plain actions but leaves the submenus alive as children of the menu. The
    // loop below removes them, or each rebuild would leave another set behind.
    menue_->clear();
    for (QObject* k : menue_->children())
        if (auto* alt = qobject_cast<QMenu*>(k)) alt->deleteLater();
    // This entry has no submenu and is not checkable, so auswahlZeigen() passes over it.
    QAction* kein = menue_->addAction(Beschriftung::woertlich(tr("Kein Effekt")));
    connect(kein, &QAction::triggered, this, [this] { modell_.videoEffektSetzen(std::nullopt); });
    menue_->addSeparator();
    for (const auto& gruppe : modell_.videoEffektGruppen()) {
        const QString titel = QCoreApplication::translate("AppModell", gruppe.kategorie.c_str());
        QMenu* unter = menue_->addMenu(Beschriftung::woertlich(titel));
        for (const auto& e : gruppe.eintraege) effektKnopf(e, unter);
    }

    const auto anzahl = static_cast<long long>(modell_.videoEffektListe().size());
    effekt_->setEnabled(anzahl > 0);
    effekt_->setToolTip(tr("Bildeffekt für das Video im Etikett (") + QString::asprintf("%lld", anzahl) +
                        tr(" Effekte)"));
    auswahlZeigen();
}

void Videoregler::auswahlZeigen() {
    // The test for a value comes before the dereference, so with no effect every entry is
    // unchecked. setChecked() does not emit triggered, so nothing is sent back to the model.
    const auto& gewaehlt = modell_.videoEffekt();
    for (QAction* gruppe : menue_->actions())
        if (QMenu* unter = gruppe->menu())
            for (QAction* a : unter->actions()) a->setChecked(gewaehlt && a->objectName().toStdString() == *gewaehlt);
    effekt_->setText(Beschriftung::woertlich(modell_.videoEffektTitel().value_or(tr("Bildeffekt"))));
}

void Videoregler::showEvent(QShowEvent* ereignis) {
    modell_.videoEffekteVorbereiten();
    QWidget::showEvent(ereignis);
}

void Videoregler::resizeEvent(QResizeEvent* ereignis) {
    anordnen();
    QWidget::resizeEvent(ereignis);
}

// A row of knobs and buttons over the effect menu, inside the padding.
void Videoregler::anordnen() {
    const QRect innen = rect().adjusted(kRandX, kRandY, -kRandX, -kRandY);
    const int menueHoehe = std::max(effekt_->sizeHint().height(), 18);
    const int reiheHoehe = std::max(innen.height() - menueHoehe - 4, 0);
    const double knopfHoehe = lautstaerke_->inhaltHoehe();
    const double knopfOben = innen.top() + (reiheHoehe - knopfHoehe) / 2;
    int x = innen.left();
    for (Drehregler* d : {lautstaerke_, staerke_}) {
        // The cell is as wide as the knob's content; the widget itself is grown by its overhang
        // and may reach into the gap. The next knob starts 46 + 8 = 54 further on, whatever the
        // overhang.
        const QRect inhalt(x, static_cast<int>(std::lround(knopfOben)), static_cast<int>(kKnopfBreite),
                           static_cast<int>(knopfHoehe));
        d->setGeometry(inhalt.marginsAdded(d->ueberstand()));
        x += static_cast<int>(kKnopfBreite) + 8;
    }
    // QRect::right() is one less than the true edge, hence the + 1. At a widget width of 240 the
    // edge is 230 and x is 118, so 112 are free and the buttons take 104, starting at 126. With no
    // room left the width is 0, not negative.
    const int knopfBreite = std::clamp(innen.right() + 1 - x, 0, 104);
    const int bx = innen.right() + 1 - knopfBreite;
    const int bh = std::max(kamera_->sizeHint().height(), 20);
    // Centres both buttons and their gap of 5: a row of 70 with buttons of 24 starts them 8 down.
    // In a lower row they stay at the top padding and do not rise above it.
    const int by = innen.top() + std::max((reiheHoehe - 2 * bh - 5) / 2, 0);
    kamera_->setGeometry(bx, by, knopfBreite, bh);
    laden_->setGeometry(bx, by + bh + 5, knopfBreite, bh);
    effekt_->setGeometry(innen.left(), innen.top() + reiheHoehe + 4, innen.width(), menueHoehe);
}

void Videoregler::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the centre of the 1 wide pen on pixel centres, which keeps the
    // straight edges sharp and the whole line inside the widget.
    const QRectF feld = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient verlauf(feld.topLeft(), feld.bottomLeft());
    verlauf.setColorAt(0, Studio::kachelOben);
    verlauf.setColorAt(1, Studio::kachelUnten);
    QColor kante = farbe_;
    kante.setAlphaF(0.45f);
    p.setPen(QPen(kante, 1));
    p.setBrush(verlauf);
    p.drawRoundedRect(feld, 12, 12);
}
