/*
 * Smooths each track's measured loop position by predicting and correcting. stellungMessen runs
 * once per tick, after anteil is filled, and renews position, speed and time base; anteilJetzt
 * extrapolates from these between ticks.
 */
#include "Livewerte.h"

#include <algorithm>
#include <cmath>

namespace {

// A position difference wrapped into -0.5 ... 0.5 of a loop.
double gewickelt(double x) { return x - std::floor(x + 0.5); }

}  // namespace

Livewerte::Livewerte(int64_t anzahl) {
    const auto n = static_cast<size_t>(std::max<int64_t>(anzahl, 0));
    anteil.assign(n, 0.0);
    pegel.assign(n, 0.0f);
    rate.assign(n, 1.0);
    sekunden.assign(n, 0.0);
    basis.assign(n, 0.0);
    geschwindigkeit.assign(n, 0.0);
    letzteMessung.assign(n, 0.0);
}

void Livewerte::stellungMessen(const std::vector<bool>& laeuft, double zeit) {
    double dt = 0.0;
    // The first tick has no time base: dt stays 0 and each track just takes over its measurement.
    if (basisZeit > 0.0) dt = std::clamp(zeit - basisZeit, 0.001, 0.2);
    if (!std::isfinite(dt)) dt = 0.0;  // a clock that is no number measures nothing
    for (size_t i = 0; i < anteil.size(); ++i) {
        const double e = anteil[i];
        const double b = basis[i];
        const double g = geschwindigkeit[i];
        const double m = letzteMessung[i];
        if (dt > 0.0 && i < laeuft.size() && laeuft[i]) {
            // Wrapping keeps the loop's seam from looking like a jump: 0.98 to 0.02 counts as
            // +0.04, not -0.96.
            const double v = gewickelt(e - m) / dt;
            const double p = b + g * dt;
            const double r = gewickelt(e - p);
            // A speed of 0 marks a track that has just started; blending from it would make the
            // needle lag, so the measured speed is taken whole.
            if (std::abs(r) > 0.04 || g == 0.0) {
                basis[i] = e;
                geschwindigkeit[i] = v;
            } else {
                // Predicted 0.50 and measured 0.52 give 0.506. The sum may pass 1; gewickelt and
                // the floor in anteilJetzt absorb that.
                basis[i] = p + 0.3 * r;
                geschwindigkeit[i] = 0.85 * g + 0.15 * v;
            }
        } else {
            basis[i] = e;
            geschwindigkeit[i] = 0.0;
        }
        letzteMessung[i] = e;
    }
    basisZeit = zeit;
}

double Livewerte::anteilJetzt(int64_t spur, double jetzt) const {
    if (spur < 0 || static_cast<size_t>(spur) >= basis.size()) return 0.0;
    const auto i = static_cast<size_t>(spur);
    const double g = geschwindigkeit[i];
    if (g == 0.0) return anteil[i];
    double t = jetzt - basisZeit;
    t = t > 0.0 ? std::min(t, 0.1) : 0.0;  // a time before the measurement (or no number) counts as 0
    const double x = basis[i] + g * t;
    const double f = x - std::floor(x);
    return f < 1.0 ? f : 0.0;  // a tiny negative x gives exactly 1.0
}
