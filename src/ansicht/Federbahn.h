#pragma once
// A frame that follows its target like a damped spring: the main view's
// layout changes move each panel along such a path. A new target keeps the
// current position and speed, so a window being resized never jumps.
//
// No Qt widgets, no allocation; the caller's timer steps it. Main thread.

#include <array>

struct Federbahn {
    // Response (period of the undamped spring) and damping fraction.
    static constexpr double kAntwortZeit = 0.45;
    static constexpr double daempfung = 0.86;

    struct Rahmen {
        double x = 0, y = 0, breite = 0, hoehe = 0;
        bool operator==(const Rahmen&) const = default;
    };

    // Jumps to `r`, at rest.
    void setzen(const Rahmen& r);
    // Moves towards `r` from where it is, with the speed it has.
    void zielen(const Rahmen& r);
    // Advances by `sekunden` (negative or non-finite counts as 0). Reaching
    // the target within a quarter point at a speed under one point a second
    // ends the motion exactly on it. True while it still moves.
    bool schritt(double sekunden);

    Rahmen jetzt() const { return {wert_[0], wert_[1], wert_[2], wert_[3]}; }
    const Rahmen& ziel() const { return ziel_; }
    bool bewegt() const { return bewegt_; }

private:
    Rahmen ziel_;
    std::array<double, 4> wert_{};
    std::array<double, 4> tempo_{};
    bool bewegt_ = false;
};
