#pragma once
// The video turntable, bound to engine track 4: a record whose vinyl turns
// with the sound of track 4, whose film strip turns with the picture, and
// whose label shows the current frame through the chosen effect.
//
// Every redraw (the shared frame clock, at most 60 a second, also while
// nothing plays) maps the loop position of track 4 and the hand to a picture
// position through the model's drive (`Videoantrieb`), takes the frame for
// it or the camera's latest picture, hands it to the effect worker (which
// never makes the redraw wait) and draws the turntable (`Videotellerbild`).
//
// The hand (`Tellerhand`): a drag from 3 points on grips a ring by where it
// started (`zone`): the film strip moves the picture only, the grooves the
// sound only, the label both; without a video every drag scratches the
// sound. The grip is let go exactly once per drag, also when the drag is cut
// short. A press and release that moves less is the track's click (Shift
// overdub, Alt delete); the context menu belongs to the tile (the event goes
// on to the parent).
//
// Main thread only: the model, the live values and the drive belong to it.

#include <QColor>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

#include "EffektUniforms.h"
#include "Tellerhand.h"
#include "Videoantrieb.h"
#include "Videotellerbild.h"

class AppModell;
struct Zusatztasten;

class Videoteller : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSpur = 4;

    explicit Videoteller(AppModell& modell, QWidget* eltern = nullptr);
    ~Videoteller() override;

    // The accent; none: the palette's accent.
    void farbeSetzen(std::optional<QColor> farbe);
    std::optional<QColor> farbe() const { return farbe_; }
    void wenigBewegungSetzen(bool an);

    // Rebinding the model calls (tests): sound turns with seconds, the end of
    // the hand on the sound, the click.
    void scratchSetzen(std::function<void(double umdrehungen, double sekunden)> f);
    void scratchEndeSetzen(std::function<void()> f);
    void klickSetzen(std::function<void(Zusatztasten)> f);

    // The grip zone for a drag starting at distance `d` from the centre, in
    // disc radii; every drag holds the sound while no video is loaded.
    static Videoantrieb::Griff zoneFuer(double d, bool mitVideo);
    // The status pill's text for `sekunden`, by the state of track 4.
    QString zustandsText(double sekunden) const;

    // Gesture state, for tests.
    Videoantrieb::Griff zone() const { return zone_; }
    bool ziehtGerade() const { return hand_.ziehtGerade(); }
    std::optional<double> letzterWinkel() const { return letzterWinkel_; }
    QPointF mitte() const { return hand_.mitte(); }

    // One frame into any painter at `groesse`, pixel ratio `pixel`, at clock
    // time `bildzeit`: writes the drive and may queue an effect render.
    void zeichnen(QPainter& maler, QSizeF groesse, double pixel, double bildzeit);

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    // One drag event at `punkt`; the first grips by where the press was.
    void ziehen(QPointF punkt);
    // The drag ended or was cut short: lets go when a grip is held.
    void loslassen();
    // Sound rate of track 4 in loop fractions per second, 0 unless it plays.
    double tonRate() const;
    // The newest samples of track 4 as both channels, for an effect that
    // traces the sound; empty lists without an effect.
    TonDetails tonDetails() const;

    AppModell& modell_;
    std::optional<QColor> farbe_;
    bool wenigBewegung_ = false;
    std::function<void(double, double)> scratch_;
    std::function<void()> scratchEnde_;
    std::function<void(Zusatztasten)> klick_;
    Videotellerbild bild_;

    // View state of the gesture.
    Videoantrieb::Griff zone_ = Videoantrieb::Griff::keiner;
    std::optional<double> letzterWinkel_;
    double letzteZeit_ = 0.0;
    Tellerhand hand_;
};
