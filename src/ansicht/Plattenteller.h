#pragma once
// The turntable of one loop track: a record spinning in step with the loop,
// with the track's state, beats, bar lines and ring image on it, and the
// hand on the record (scratching).
//
// The view only reads: the track's published record and the tempo from the
// model, the loop position and levels from the model's live values. It
// redraws on the shared frame clock (`Taktgeber`) while it is shown; the
// picture itself and its caches are `Tellerbild`'s.
//
// Mouse (`Tellerhand`): a press and release inside the round record that
// moves less than 3 points is the track's click (Shift overdub, Alt delete);
// a drag from 3 points on turns the record by the angle swept about its
// centre (`scratch`), and the hand leaves the record exactly once per drag
// (`scratchEnde`), also when the drag is cut short. A right click or a
// Ctrl-click asks for the context menu (the event goes on to the parent).
//
// Main thread only.

#include <QColor>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

#include "Tellerbild.h"
#include "Tellerhand.h"

class AppModell;
class Livewerte;
struct SpurAnzeige;
struct Zusatztasten;

class Plattenteller : public QWidget {
    Q_OBJECT

public:
    // Shows track `spur` of `modell`. Clicks go to `AppModell::klick`, hand
    // movements to `AppModell::scratch`, the release to the engine host's
    // `scratchEnde`, each with the track index; the setters below rebind them.
    Plattenteller(AppModell& modell, int spur, QWidget* eltern = nullptr);
    ~Plattenteller() override;

    int spur() const { return spur_; }

    // The track colour; none: a plain grey turntable.
    void farbeSetzen(std::optional<QColor> farbe);
    // Colours pulse with the beat.
    void pulsAnSetzen(bool an);
    // The colour of the crate record waiting to replace the loop at its end.
    void wartendeFarbeSetzen(std::optional<QColor> farbe);
    // Reduced motion: the outlines stop blinking.
    void wenigBewegungSetzen(bool an);
    // The live values to read; none (previews): standing still at share 0.
    void liveSetzen(const Livewerte* live);

    // Hand movement (turns, positive clockwise; seconds), hand off, click.
    void scratchSetzen(std::function<void(double umdrehungen, double sekunden)> f);
    void scratchEndeSetzen(std::function<void()> f);
    void klickSetzen(std::function<void(Zusatztasten)> f);

    std::optional<QColor> farbe() const { return farbe_; }
    bool pulsAn() const { return pulsAn_; }
    std::optional<QColor> wartendeFarbe() const { return wartendeFarbe_; }

    // The spoken state of a turntable (the tile's accessibility value).
    static QString zustandFuerVoiceOver(const SpurAnzeige& spur);

    // Gesture state, for the tile and tests.
    bool ziehtGerade() const { return hand_.ziehtGerade(); }
    bool mausDrueber() const { return hand_.mausDrueber(); }
    QPointF tellerMitte() const { return hand_.mitte(); }

    // One frame of this turntable into any painter, at `groesse` and pixel
    // ratio `pixel`, at clock time `jetzt`.
    void zeichnen(QPainter& maler, QSizeF groesse, double pixel, double jetzt);

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    // One pointer movement of the drag.
    void ziehen(QPointF punkt);
    // The drag ended or was cut short: the hand leaves the record.
    void ziehenBeenden();

    AppModell& modell_;
    const int spur_;
    const Livewerte* live_;
    std::optional<QColor> farbe_;
    bool pulsAn_ = false;
    std::optional<QColor> wartendeFarbe_;
    bool wenigBewegung_ = false;
    std::function<void(double, double)> scratch_;
    std::function<void()> scratchEnde_;
    std::function<void(Zusatztasten)> klick_;
    Tellerbild bild_;

    // Gesture state.
    std::optional<double> letzterWinkel_;
    double letzteZeit_ = 0.0;
    Tellerhand hand_;
};
