#pragma once
// Shared pictures for the vision tests and benchmarks: a texture of a few sine
// waves that can be sampled anywhere, its picture under a known similarity,
// and the template face placed into a picture.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "ArbeitsBild.h"
#include "GesichtsPunkte.h"
#include "OptischerFluss.h"

namespace SehHilfen {

inline float textur(float x, float y) {
    return 128.0f + 40.0f * std::sin(0.31f * x + 0.12f * y) + 30.0f * std::sin(-0.17f * x + 0.27f * y + 1.0f) +
           25.0f * std::sin(0.07f * x - 0.11f * y + 2.0f) + 15.0f * std::cos(0.45f * x + 0.38f * y);
}

// Rotation by `grad` degrees and scale about `mitte`, then a shift.
inline OptischerFluss::Aehnlichkeit um(float grad, float skala, Punkt mitte, Punkt verschiebung) {
    const float w = grad * std::numbers::pi_v<float> / 180.0f;
    OptischerFluss::Aehnlichkeit s;
    s.a = skala * std::cos(w);
    s.b = skala * std::sin(w);
    s.t = mitte + verschiebung - Punkt{s.a * mitte.x - s.b * mitte.y, s.b * mitte.x + s.a * mitte.y};
    return s;
}

inline OptischerFluss::Aehnlichkeit ruhe() { return um(0.0f, 1.0f, {}, {}); }

// The texture as a grey working image, moved by s (a point p of the unmoved
// picture lies at s(p) in this one).
inline ArbeitsBild bewegt(int b, int h, const OptischerFluss::Aehnlichkeit& s) {
    const float n = s.a * s.a + s.b * s.b;
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(b) * static_cast<std::size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            const float qx = static_cast<float>(x) - s.t.x, qy = static_cast<float>(y) - s.t.y;
            const float px = (s.a * qx + s.b * qy) / n, py = (-s.b * qx + s.a * qy) / n;
            const auto v = static_cast<std::uint8_t>(std::clamp(std::round(textur(px, py)), 0.0f, 255.0f));
            std::uint8_t* o = &bgra[(static_cast<std::size_t>(y) * static_cast<std::size_t>(b) + static_cast<std::size_t>(x)) * 4];
            o[0] = o[1] = o[2] = v;
            o[3] = 255;
        }
    return ArbeitsBild(b, h, std::move(bgra));
}

inline std::vector<Punkt> gesicht(Punkt ecke, float skala) {
    std::vector<Punkt> p;
    for (const Punkt& q : GesichtsPunkte::vorlage()) p.push_back(ecke + q * skala);
    return p;
}

}  // namespace SehHilfen
