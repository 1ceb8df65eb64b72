/*
 * Compares the film-frame index of the current time with that of the held copy and redraws the
 * copy only when they differ.
 */
#include "NativFOBildrate.h"

#include <cmath>

#include "Gpuprotokoll.h"

int64_t NativFOBildrate::bildIndex(double zeit, double fps) {
    const double k = std::floor(zeit * fps);
    // Converting a non-finite or too large double to an integer is undefined, so both are dealt
    // with before the cast.
    if (!std::isfinite(k)) return 0;
    // Stay clear of the "nothing held" marker at the bottom of the range.
    if (k <= -9.0e18) return -9000000000000000000LL;
    if (k >= 9.0e18) return 9000000000000000000LL;
    return static_cast<int64_t>(k);
}

NativFOBildrate::Ergebnis NativFOBildrate::quelle(EffektSchritt& s, double fps, FOParameter& par) {
    if (fps <= 0) return {&s.eingang, true};
    if (!halt_.passt(s.ziel)) {
        halt_ = s.gpu.zielTextur(s.ziel.breite(), s.ziel.hoehe());
        // A new texture holds no picture yet; the marker forces the copy below.
        letztes_ = kNichts;
        if (!halt_) {
            if (!gemeldet_) Gpuprotokoll::schreibe("Film & Optik: the held picture cannot be made");
            gemeldet_ = true;
            return {};
        }
    }
    const int64_t k = bildIndex(s.u.zeit, fps);
    // At 12 fps, times 0.50 and 0.58 both give index 6, so the second keeps the copy.
    if (k == letztes_) return {&halt_, false};
    foZeichnen(s, par, "fo_kopie", &halt_, {&s.eingang});
    letztes_ = k;
    return {&halt_, true};
}
