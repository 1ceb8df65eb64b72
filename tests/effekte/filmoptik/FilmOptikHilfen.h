#pragma once
// Helpers for the film-and-optics tests: a small scene, the family's sRGB
// transfer functions on the CPU, and a test bench holding one effect with a
// fixed seed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "GpuTestHilfen.h"
#include "NativerEffekt.h"

namespace filmtest {

// The shared test scene (GpuTestHilfen.h).
using testbild::szene;

// The kernels' sRGB decoding and encoding.
inline double linear(double c) {
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
inline double kodiert(double l) {
    l = std::clamp(l, 0.0, 1.0);
    return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(std::max(l, 1e-7), 1.0 / 2.4) - 0.055;
}
inline double linear8(uint8_t v) { return linear(v / 255.0); }
inline int kodiert8(double l) { return static_cast<int>(std::lround(kodiert(l) * 255.0)); }

// B, G, R of a picture pixel in linear light, as r, g, b.
struct Farbe {
    double r, g, b;
};
inline Farbe linearePixel(const BGRABild& bild, int x, int y) {
    const uint8_t* p = bild.pixel(x, y);
    return {linear8(p[2]), linear8(p[1]), linear8(p[0])};
}

// The family's saturation step: mix(luma, l, s), at least 0.
inline Farbe saettigen(Farbe l, double s) {
    const double y = 0.2126 * l.r + 0.7152 * l.g + 0.0722 * l.b;
    const auto m = [&](double c) { return std::max(y + (c - y) * s, 0.0); };
    return {m(l.r), m(l.g), m(l.b)};
}

// The engine with only the effect type T, its seed fixed so pictures repeat.
template <class T>
Effektliste nur() {
    Effektliste l;
    effektAnmelden<T>(l);
    return l;
}

template <class T>
T* effekt(Pruefstand& p, const std::string& name) {
    return dynamic_cast<T*>(p.nativ.effekt(name));
}

inline bool kanaeleGleich(const BGRABild& b) {
    for (size_t i = 0; i < b.daten.size(); i += 4)
        if (b.daten[i] != b.daten[i + 1] || b.daten[i + 1] != b.daten[i + 2]) return false;
    return true;
}

inline bool deckend(const BGRABild& b) {
    for (size_t i = 3; i < b.daten.size(); i += 4)
        if (b.daten[i] != 255) return false;
    return !b.daten.empty();
}

}  // namespace filmtest
