#pragma once
// Test signals and slice plans for the loop track and its reader; the
// benchmarks use them too.

#include <cmath>
#include <cstdint>
#include <vector>

#include "Schnittplan.h"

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

// `stuecke` equal slices whose sources are shuffled, so most joins fade.
inline Schnittplan gemischterPlan(int64_t laenge, int64_t stuecke) {
    Schnittplan plan;
    const int64_t stueck = laenge / stuecke;
    for (int64_t k = 0; k < stuecke; ++k) {
        plan.ziele.push_back(k * stueck);
        plan.quellen.push_back(((k * 37) % stuecke) * stueck);
        plan.laengen.push_back(stueck);
    }
    return plan;
}

}  // namespace SpurHilfen
