/*
 * Maps option texts to list indexes, frame times to bounded steps and sound data to a fixed set of
 * 32 bands, with a fallback for input that does not fit.
 */
#include "DmHilfen.h"

#include <algorithm>
#include <cmath>

int dmWahl(const EffektOptionen& optionen, const std::string& schluessel, const std::string& wert) {
    const auto it = optionen.find(schluessel);
    if (it == optionen.end()) return 0;
    const auto& liste = it->second;
    const auto pos = std::find(liste.begin(), liste.end(), wert);
    return pos == liste.end() ? 0 : static_cast<int>(pos - liste.begin());
}

float dmSchritt(double& letzteZeit, double zeit) {
    float dt = 1.0f / 30.0f;
    if (letzteZeit >= 0.0) {
        const double d = zeit - letzteZeit;
        // A stall of 2 s counts as 0.25 s, so motion and decay built on the step do not leap.
        dt = d <= 0.0 ? 0.0f : static_cast<float>(std::min(d, 0.25));
    }
    letzteZeit = zeit;
    return dt;
}

// The finite test comes first because `std::clamp` would hand a NaN back.
float dmPegel(float x) { return std::isfinite(x) ? std::clamp(x, 0.0f, 1.0f) : 0.0f; }

std::array<float, 32> dmBaender(const TonDetails& ton, const EffektUniforms& u) {
    std::array<float, 32> b{};
    if (ton.baender.size() == b.size()) {
        std::copy(ton.baender.begin(), ton.baender.end(), b.begin());
        return b;
    }
    for (size_t i = 0; i < b.size(); ++i) b[i] = i < 8 ? u.bass : (i < 20 ? u.mitte : u.hoehen);
    return b;
}
