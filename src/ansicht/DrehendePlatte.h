#pragma once
// A crate record that spins up like a platter when its slot asks and coasts
// to rest when it lets go. The speed follows a first-order approach to its
// target (`Drehlauf`); a start or stop takes the current angle and speed as
// its new starting point, so the motion never jumps. The record is redrawn
// only when its colour, number or size change; each frame copies that image
// rotated and lays the fixed sheen over it. A frame timer runs only while
// the record spins or coasts.
//
// The clock and the delayed come-to-rest can be handed in, so tests drive
// the motion without waiting. Main thread only.

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "PlattenBild.h"

// The motion since `t0`: speed v(t) = ziel + (v0 − ziel)·e^(−t/tau), the
// angle its integral from `a0`. Degrees, degrees per second, seconds.
struct Drehlauf {
    double a0 = 0.0;
    double v0 = 0.0;
    double ziel = 0.0;
    double tau = 0.3;
    double t0 = 0.0;

    double tempo(double jetzt) const;
    double winkel(double jetzt) const;
};

class DrehendePlatte : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDrehzahl = 200.0;            // degrees per second, 33⅓ turns a minute
    static constexpr double kAnlaufTau = 0.22;            // seconds
    static constexpr double kAuslaufTau = 0.55;           // seconds
    static constexpr double kRuheNach = 7 * kAuslaufTau;  // 3.85 s

    struct Umfeld {
        std::function<double()> uhr;  // seconds, monotonic (default: steady clock)
        // Runs `dann` after `sekunden` on the main thread (default: a timer of this view).
        std::function<void(double sekunden, std::function<void()> dann)> spaeter;
        // The starting angle in [0, 360) (default: random).
        std::function<double()> startwinkel;
    };

    explicit DrehendePlatte(PlattenBild bild, QWidget* eltern = nullptr, Umfeld umfeld = {});

    void bildSetzen(const PlattenBild& bild);
    const PlattenBild& bild() const { return bild_; }
    // The slot wants the record to spin.
    void drehenSetzen(bool an);
    bool dreht() const { return dreht_; }
    // Reduced motion: the record never spins.
    void wenigBewegungSetzen(bool an) { wenigBewegung_ = an; }

    bool ruht() const { return ruht_; }
    const Drehlauf& lauf() const { return lauf_; }
    // The angle drawn now, in degrees.
    double winkel() const;
    bool bildtaktLaeuft() const { return takt_.isActive(); }

    // Draws the record as it is now onto `p` in a square of `groesse`.
    void malen(QPainter& p, QSizeF groesse);

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void showEvent(QShowEvent* ereignis) override;

private:
    void antreiben(bool an);
    void zurRuhe(int fuer);

    PlattenBild bild_;
    Umfeld umfeld_;
    bool dreht_ = false;
    bool wenigBewegung_ = false;
    bool gezeigt_ = false;
    Drehlauf lauf_;
    bool ruht_ = true;
    int stopp_ = 0;  // a later start or stop cancels a pending come-to-rest
    QTimer takt_;
    QImage platte_;  // the record at angle 0, drawn once per look and size
    QImage glanz_;
};
