#include "Ausgangswandler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Echtzeit.h"

namespace {

// Catmull-Rom through four neighbours; t in [0, 1) between b and c.
inline float hermite(float a, float b, float c, float d, float t) {
    const float c1 = 0.5f * (c - a);
    const float c2 = a - 2.5f * b + 2.0f * c - 0.5f * d;
    const float c3 = 0.5f * (d - a) + 1.5f * (b - c);
    return ((c3 * t + c2) * t + c1) * t + b;
}

}  // namespace

void Ausgangswandler::einrichten(double quelle, double ziel) {
    schritt_ = quelle / ziel;
    // Before each render at most three frames of history are left.
    links_.assign(static_cast<size_t>(block + 4), 0.0f);
    rechts_.assign(static_cast<size_t>(block + 4), 0.0f);
    // One silent frame ahead of the first rendered one.
    vorhanden_ = 1;
    stelle_ = 1.0;
}

void Ausgangswandler::fuellen(Audioverbraucher& verbraucher, float* links, float* rechts, int64_t anzahl) noexcept {
    const Nullungsschutz nullung;  // a decaying tail must not turn the interpolation slow
    float* l = links_.data();
    float* r = rechts_.data();
    for (int64_t j = 0; j < anzahl; ++j) {
        auto i = static_cast<int64_t>(stelle_);
        while (i + 2 >= vorhanden_) {
            // Keep frame i - 1 as the oldest neighbour; drop the rest.
            const int64_t weg = std::min(i - 1, vorhanden_);
            if (weg > 0) {
                const auto rest = static_cast<size_t>(vorhanden_ - weg);
                std::memmove(l, l + weg, rest * sizeof(float));
                std::memmove(r, r + weg, rest * sizeof(float));
                vorhanden_ -= weg;
                i -= weg;
                stelle_ -= static_cast<double>(weg);
            }
            verbraucher.ausgabe(l + vorhanden_, r + vorhanden_, block);
            vorhanden_ += block;
        }
        const auto t = static_cast<float>(stelle_ - static_cast<double>(i));
        const auto k = static_cast<size_t>(i);
        links[j] = hermite(l[k - 1], l[k], l[k + 1], l[k + 2], t);
        if (rechts != nullptr) rechts[j] = hermite(r[k - 1], r[k], r[k + 1], r[k + 2], t);
        stelle_ += schritt_;
    }
}
