#pragma once
// Helpers for the digital-music tests: the shared scene, a sound record and a CPU copy of GL's linear filtering
// of the glyph atlas.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "DmGlyphen.h"
#include "GpuTestHilfen.h"
#include "NativerEffekt.h"

namespace dmtest {

using testbild::szene;

// The record the engine fills: pegel, bass, mitte, hoehen.
inline Vier ton(float bass, float mitte = 0.0f, float hoehen = 0.0f, float pegel = 0.0f) {
    return {pegel, bass, mitte, hoehen};
}

// Channel k (0 b, 1 g, 2 r) of pixel (x, y), 0...1.
inline double kanal(const BGRABild& b, int x, int y, int k) { return b.pixel(x, y)[k] / 255.0; }

// GL's linear filter, clamped to the edge, of the one-channel atlas at (s, t).
inline double atlasLinear(const DmAtlas& a, double s, double t) {
    const double x = s * a.breite - 0.5, y = t * a.hoehe - 0.5;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    const auto p = [&](int xi, int yi) {
        xi = std::clamp(xi, 0, a.breite - 1);
        yi = std::clamp(yi, 0, a.hoehe - 1);
        return a.pixel[static_cast<size_t>(yi) * a.breite + xi] / 255.0;
    };
    return (p(x0, y0) * (1 - fx) + p(x0 + 1, y0) * fx) * (1 - fy) + (p(x0, y0 + 1) * (1 - fx) + p(x0 + 1, y0 + 1) * fx) * fy;
}

// Share of pixels whose channels all lie within `toleranz` levels.
inline double anteilGleich(const BGRABild& a, const BGRABild& b, int toleranz) {
    if (a.breite != b.breite || a.hoehe != b.hoehe || a.breite == 0) return 0.0;
    size_t gut = 0;
    const size_t n = static_cast<size_t>(a.breite) * a.hoehe;
    for (size_t i = 0; i < n; ++i) {
        bool ok = true;
        for (int k = 0; k < 3; ++k) ok = ok && std::abs(int(a.daten[i * 4 + k]) - int(b.daten[i * 4 + k])) <= toleranz;
        gut += ok;
    }
    return static_cast<double>(gut) / static_cast<double>(n);
}

}  // namespace dmtest
