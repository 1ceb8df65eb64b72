#pragma once
// Generated test material: clicks, tones and noise.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace Testsignal {

// A click: one full sample, then a fast decay; the first sample is the peak of the
// signal and of its first difference.
inline void klick(std::vector<float>& werte, int64_t position, float staerke) {
    float a = staerke;
    for (int64_t k = 0; k < 24; ++k) {
        const int64_t j = (position + k) % static_cast<int64_t>(werte.size());
        werte[static_cast<size_t>(j)] += a;
        a *= 0.6f;
    }
}

inline std::vector<float> klicks(int64_t laenge, const std::vector<int64_t>& stellen, float staerke = 0.8f) {
    std::vector<float> w(static_cast<size_t>(laenge), 0.0f);
    for (int64_t s : stellen) klick(w, s, staerke);
    return w;
}

inline void sinus(std::vector<float>& werte, double frequenz, double abtastrate, float amplitude) {
    for (size_t i = 0; i < werte.size(); ++i)
        werte[i] += amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * frequenz * static_cast<double>(i) / abtastrate));
}

// Deterministic white noise in -a ... a.
inline std::vector<float> rauschen(int64_t laenge, float amplitude, uint32_t saat = 12345) {
    std::vector<float> w(static_cast<size_t>(laenge));
    for (float& x : w) {
        saat = saat * 1664525u + 1013904223u;
        x = amplitude * (static_cast<float>(saat >> 8) / 8388608.0f - 1.0f);
    }
    return w;
}

}  // namespace Testsignal
