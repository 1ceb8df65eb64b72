#pragma once
// Test signals for the loop track and its reader.

#include <cmath>
#include <cstdint>
#include <vector>

namespace SpurHilfen {

// Deterministic white noise in -0.5 ... 0.5.
inline std::vector<float> rauschen(int64_t n, uint32_t saat = 12345) {
    std::vector<float> w(static_cast<size_t>(n));
    uint32_t x = saat;
    for (auto& v : w) {
        x = x * 1664525u + 1013904223u;
        v = static_cast<float>(x >> 8) / 16777216.0f - 0.5f;
    }
    return w;
}

inline std::vector<float> sinus(int64_t n, double frequenz, double abtastrate, float amplitude) {
    std::vector<float> w(static_cast<size_t>(n));
    const double pi = std::acos(-1.0);
    for (int64_t i = 0; i < n; ++i)
        w[static_cast<size_t>(i)] = amplitude * static_cast<float>(std::sin(2.0 * pi * frequenz * static_cast<double>(i) / abtastrate));
    return w;
}

inline double effektivwert(const std::vector<float>& w, size_t von, size_t bis) {
    double s = 0.0;
    for (size_t i = von; i < bis; ++i) s += static_cast<double>(w[i]) * w[i];
    return std::sqrt(s / static_cast<double>(bis - von));
}

// Upward zero crossings per second.
inline double frequenz(const std::vector<float>& w, size_t von, size_t bis, double abtastrate) {
    int64_t n = 0;
    for (size_t i = von + 1; i < bis; ++i)
        if (w[i - 1] < 0.0f && w[i] >= 0.0f) ++n;
    return static_cast<double>(n) * abtastrate / static_cast<double>(bis - von);
}

}  // namespace SpurHilfen
