#include "DmTakt.h"

#include <algorithm>
#include <cmath>

bool DmTakt::schritt(float bass, double zeit) {
    double dt = 1.0 / 30.0;
    if (letzteZeit >= 0.0) {
        const double d = zeit - letzteZeit;
        dt = d <= 0.0 ? 0.0 : std::min(d, 0.25);
    }
    letzteZeit = zeit;

    const float x = std::isfinite(bass) ? std::clamp(bass, 0.0f, 1.0f) : 0.0f;
    // Both thresholds use the mean before this step; the beat threshold lies
    // above the re-arm threshold, so the two never meet in one step.
    const float m = mittel;
    bool schlag = false;
    if (scharf && x > std::max(1.35f * m + 0.05f, 0.18f) && zeit - letzterSchlag >= 0.2) {
        scharf = false;
        letzterSchlag = zeit;
        ++schlaege;
        schlag = true;
    }
    if (x < std::max(1.1f * m + 0.02f, 0.12f)) scharf = true;

    mittel += (x - mittel) * static_cast<float>(std::min(1.0, dt / 1.5));
    glatt += (x - glatt) * static_cast<float>(std::min(1.0, dt / 0.08));
    huelle = schlag ? 1.0f : huelle * static_cast<float>(std::exp(-dt / 0.18));
    return schlag;
}
