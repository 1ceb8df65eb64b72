#include "VUBallistik.h"

#include <algorithm>
#include <cmath>

namespace {

// Meter dB of a linear level; the floor is taken in single precision, so
// silence gives about −106 dB.
double meterDb(float x) {
    // NaN or infinity would leave the meter stuck; such a level shows as silence.
    if (!std::isfinite(x)) x = 0.0f;
    const float gesichert = std::max(x, 1e-6f);
    return 20.0 * std::log10(static_cast<double>(gesichert)) + 14.0;
}

void kanal(double l, double& pegel, double& spitze, int64_t& halt) {
    pegel = std::max(l, pegel - VUBallistik::kFallProSchritt);
    // The peak follows the new bar, not the raw input.
    if (pegel >= spitze) {
        spitze = pegel;
        halt = VUBallistik::kHalteSchritte;
    } else if (halt > 0) {
        halt -= 1;
    } else {
        spitze = std::max(pegel, spitze - VUBallistik::kSpitzeFallProSchritt);
    }
}

}  // namespace

VUStand VUBallistik::schritt(float aus, float ein) {
    kanal(meterDb(aus), stand.aus, stand.spitzeAus, haltAus);
    kanal(meterDb(ein), stand.ein, stand.spitzeEin, haltEin);
    return stand;
}
