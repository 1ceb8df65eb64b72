/*
 * Draws one track's turntable and turns mouse gestures into calls on the model. For each frame,
 * zeichnen gathers the published track, the live values and the view's own settings into one
 * Tellerlage and passes it to bild_. Gestures arrive from hand_ through three callbacks; ziehen
 * turns successive pointer positions into turns and seconds, and ziehenBeenden finishes the drag.
 * Both drawing and dragging take their time from the shared Taktgeber.
 */
#include "Plattenteller.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <cstdio>

#include "AppModell.h"
#include "Taktgeber.h"

// hand_ is declared last in the class, so it is built after the state and functions its callbacks
// reach, and destroyed before them.
Plattenteller::Plattenteller(AppModell& modell, int spur, QWidget* eltern)
    : QWidget(eltern),
      modell_(modell),
      spur_(spur),
      live_(&modell.live()),
      hand_(*this, {[this](QPointF p) { ziehen(p); }, [this] { ziehenBeenden(); },
                    [this](Zusatztasten z) {
                        if (klick_) klick_(z);
                    }}) {
    setFocusPolicy(Qt::NoFocus);
    letzteZeit_ = Taktgeber::gemeinsam().jetzt();
    scratch_ = [this](double umdrehungen, double sekunden) { modell_.scratch(spur_, umdrehungen, sekunden); };
    scratchEnde_ = [this] { modell_.tonmaschine().scratchEnde(spur_); };
    klick_ = [this](Zusatztasten z) { modell_.klick(spur_, z); };
    // The signal names the changed track, so other turntables skip the repaint. The tempo concerns
    // all of them and needs no such test.
    connect(&modell, &AppModell::spurGeaendert, this, [this](int i) {
        if (i == spur_) update();
    });
    connect(&modell, &AppModell::bpmGeaendert, this, qOverload<>(&QWidget::update));
    Taktgeber::gemeinsam().anmelden(this);
}

Plattenteller::~Plattenteller() {
    // A view taken away under the hand must not leave the platter held.
    hand_.abbrechen();
}

void Plattenteller::farbeSetzen(std::optional<QColor> farbe) {
    farbe_ = farbe;
    update();
}

void Plattenteller::pulsAnSetzen(bool an) {
    pulsAn_ = an;
    update();
}

void Plattenteller::wartendeFarbeSetzen(std::optional<QColor> farbe) {
    wartendeFarbe_ = farbe;
    update();
}

void Plattenteller::wenigBewegungSetzen(bool an) {
    wenigBewegung_ = an;
    update();
}

// The pointer is not owned and has to stay valid until it is replaced; null makes zeichnen do
// without live values.
void Plattenteller::liveSetzen(const Livewerte* live) {
    live_ = live;
    update();
}

// An empty function switches its action off, since each call is guarded by a check.
void Plattenteller::scratchSetzen(std::function<void(double, double)> f) { scratch_ = std::move(f); }
void Plattenteller::scratchEndeSetzen(std::function<void()> f) { scratchEnde_ = std::move(f); }
void Plattenteller::klickSetzen(std::function<void(Zusatztasten)> f) { klick_ = std::move(f); }

QString Plattenteller::zustandFuerVoiceOver(const SpurAnzeige& spur) {
    char s[48];
    std::snprintf(s, sizeof s, "%.1f", spur.sekunden);
    const QString sek = QString::fromUtf8(s);
    switch (spur.zustand) {
        case Spurzustand::leer:
            return QStringLiteral("leer");
        case Spurzustand::wartet:
            return QStringLiteral("wartet auf den Takt");
        case Spurzustand::aufnahme:
            return QStringLiteral("nimmt auf, ") + sek + QStringLiteral(" Sekunden");
        case Spurzustand::wiedergabe:
            return (spur.overdub ? QStringLiteral("Overdub, ") : QStringLiteral("spielt, ")) + sek +
                   QStringLiteral(" Sekunden");
        case Spurzustand::pause:
            return QStringLiteral("angehalten, ") + sek + QStringLiteral(" Sekunden");
    }
    return {};
}

// --- Drawing

void Plattenteller::zeichnen(QPainter& maler, QSizeF groesse, double pixel, double jetzt) {
    const SpurAnzeige& spur = modell_.spur(spur_);
    Tellerlage lage;
    lage.farbe = farbe_;
    lage.sekunden = spur.sekunden;
    const auto i = static_cast<size_t>(spur.id);
    // All four arrays are checked before use. A negative id becomes a huge index and fails too,
    // leaving the published seconds set above in place.
    if (live_ && i < live_->anteil.size() && i < live_->pegel.size() && i < live_->rate.size() &&
        i < live_->sekunden.size()) {
        lage.puls = pulsAn_ ? live_->schlagPuls : 0.0;
        lage.anteil = live_->anteilJetzt(spur.id, jetzt);
        lage.pegel = live_->pegel[i];
        lage.rate = live_->rate[i];
        lage.sekunden = live_->sekunden[i];
    }
    lage.bpm = modell_.bpm();
    lage.wartendeFarbe = wartendeFarbe_;
    lage.wenigBewegung = wenigBewegung_;
    lage.zeit = jetzt;
    bild_.zeichnen(maler, groesse, pixel, spur, lage);
}

void Plattenteller::paintEvent(QPaintEvent*) {
    QPainter maler(this);
    zeichnen(maler, size(), devicePixelRatioF(), Taktgeber::gemeinsam().jetzt());
}

// --- The hand on the record

void Plattenteller::ziehen(QPointF punkt) {
    const double phi = hand_.winkel(punkt);
    const double jetzt = Taktgeber::gemeinsam().jetzt();
    // The first movement of a drag has no earlier angle and only records one. The floor of 0.001
    // keeps the duration positive when two movements share one clock reading.
    if (letzterWinkel_ && scratch_)
        scratch_(Tellerhand::umdrehungen(phi, *letzterWinkel_), std::max(0.001, jetzt - letzteZeit_));
    letzterWinkel_ = phi;
    letzteZeit_ = jetzt;
}

void Plattenteller::ziehenBeenden() {
    // Without the reset, the next drag would begin with a jump from the old angle to the new one.
    letzterWinkel_.reset();
    if (scratchEnde_) scratchEnde_();
}
