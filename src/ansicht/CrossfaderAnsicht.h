#pragma once
// The crossfader of the main window: a horizontal fader that blends the left
// side (turntables 1 and 3) against the right side (2 and 4), with a picker
// of the fade curve above it between the side labels "1 · 3" and "2 · 4".
//
// A press anywhere on the fader jumps the knob's centre to the pointer and
// the knob follows the drag; near the middle it catches at 0; a double click
// returns it to the middle. Every change goes to the model's
// `crossfaderStellen` with the curve of the setting `crossfaderKurve`; the
// model keeps the position and hands it to the audio host. The position is
// not persisted; the view takes the model's position whenever it is shown.
//
// The fader itself is a child widget ("crossfaderRegler"), one slider for
// assistive technology; the curve picker is "crossfaderKurve".
//
// Main thread only.

#include <QString>
#include <QWidget>

#include "Bildspeicher.h"
#include "Filter.h"

class AppModell;
class Segmentwahl;

class CrossfaderAnsicht : public QWidget {
    Q_OBJECT
public:
    static constexpr double kFaderKnopfBreite = 26.0;
    static constexpr double kFaderHoehe = 24.0;

    explicit CrossfaderAnsicht(AppModell& modell, QWidget* eltern = nullptr);

    double stellung() const { return stellung_; }
    QWidget* fader() const { return fader_; }
    Segmentwahl* kurvenWahl() const { return kurve_; }

    // The position a pointer at `x` asks for on a fader `breite` wide: the
    // knob's centre travels from 13 to breite − 13 (divided by 1 when the
    // fader is narrower than 27).
    static double stellungBei(double x, double breite);
    // What `setzen` makes of a requested position: 0 within ±0.02 of the
    // middle, otherwise limited to −1 … +1.
    static double begrenzt(double x);
    // The engine curve of a stored name: "weich", "hart", anything else medium.
    static Crossfader::Kurve kurveAus(const QString& name);
    // The value read to assistive technology: "Mitte" at exactly 0, otherwise
    // the signed whole percentage ("+25 %").
    static QString zugangsWert(double stellung);

    // Applies the dead zone and the limits, shows the position and hands it
    // to the model.
    void setzen(double x);

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void resizeEvent(QResizeEvent* ereignis) override;
    void showEvent(QShowEvent* ereignis) override;

private:
    void anordnen();
    void kurveZeigen();

    AppModell& modell_;
    double stellung_ = 0.0;
    Segmentwahl* kurve_;
    QWidget* fader_;
    Bildspeicher speicher_;
};
