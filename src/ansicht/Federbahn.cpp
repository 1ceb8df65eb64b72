/*
 * Moves the four numbers of a frame towards a target, each as its own damped spring. setzen places
 * the frame at rest, zielen changes only the target, and schritt moves it until all four parts are
 * quiet.
 */
#include "Federbahn.h"

#include <cmath>
#include <numbers>

namespace {

std::array<double, 4> teile(const Federbahn::Rahmen& r) { return {r.x, r.y, r.breite, r.hoehe}; }

}  // namespace

void Federbahn::setzen(const Rahmen& r) {
    ziel_ = r;
    wert_ = teile(r);
    tempo_ = {};
    bewegt_ = false;
}

void Federbahn::zielen(const Rahmen& r) {
    // Already at rest on r: bewegt_ stays false, so repeating a target starts no motion.
    if (!bewegt_ && r == ziel_ && wert_ == teile(r)) return;
    ziel_ = r;
    bewegt_ = true;
}

bool Federbahn::schritt(double sekunden) {
    if (!bewegt_) return false;
    const double t = std::isfinite(sekunden) && sekunden > 0 ? sekunden : 0.0;
    // x'' = -w0^2 (x - ziel) - 2 z w0 x', solved exactly over the step, so a
    // long pause between frames cannot make it overshoot.
    const double w0 = 2.0 * std::numbers::pi / kAntwortZeit;
    const double z = daempfung;
    // Needs daempfung below 1: at 1, wd would be 0 and b below would divide by it.
    const double wd = w0 * std::sqrt(1.0 - z * z);
    const double abkling = std::exp(-z * w0 * t);
    const double c = std::cos(wd * t), s = std::sin(wd * t);
    const std::array<double, 4> z4 = teile(ziel_);
    bool ruhig = true;
    for (size_t i = 0; i < 4; ++i) {
        const double d0 = wert_[i] - z4[i];
        const double v0 = tempo_[i];
        const double b = (v0 + z * w0 * d0) / wd;
        const double d = abkling * (d0 * c + b * s);
        const double v = abkling * (v0 * c - (z * w0 * b + d0 * wd) * s);
        wert_[i] = z4[i] + d;
        tempo_[i] = v;
        if (std::abs(d) >= 0.25 || std::abs(v) >= 1.0) ruhig = false;
    }
    // setzen clears bewegt_, so the arriving step already returns false.
    if (ruhig) setzen(ziel_);
    return bewegt_;
}
