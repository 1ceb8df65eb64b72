#pragma once
// CPU models of the light family's integer hashes and noise (the kernel
// head's PCG3D, laHash, laHash4, laWert3, laGauss, laVieleck) and the test
// scene the family's pictures are made from.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "BGRABild.h"
#include "NativerEffekt.h"

namespace lichtreferenz {

using U3 = std::array<uint32_t, 3>;

inline U3 pcg(U3 v) {
    for (auto& x : v) x = x * 1664525u + 1013904223u;
    v[0] += v[1] * v[2];
    v[1] += v[2] * v[0];
    v[2] += v[0] * v[1];
    for (auto& x : v) x ^= x >> 16u;
    v[0] += v[1] * v[2];
    v[1] += v[2] * v[0];
    v[2] += v[0] * v[1];
    return v;
}

inline float einheit(uint32_t h) { return static_cast<float>(h >> 8u) / 16777216.0f; }

inline U3 schluessel(float x, float y, float saat) {
    return {static_cast<uint32_t>(static_cast<int32_t>(std::floor(x))),
            static_cast<uint32_t>(static_cast<int32_t>(std::floor(y))),
            static_cast<uint32_t>(static_cast<int32_t>(saat)) * 7919u + 13u};
}

inline float hash(float x, float y, float saat) { return einheit(pcg(schluessel(x, y, saat))[0]); }

inline std::array<float, 4> hash4(float x, float y, float saat) {
    const U3 h = pcg(schluessel(x, y, saat));
    const U3 g = pcg({h[0] ^ 0x9E3779B9u, h[1] ^ 0x85EBCA6Bu, h[2] ^ 0xC2B2AE35u});
    return {einheit(h[0]), einheit(h[1]), einheit(h[2]), einheit(g[0])};
}

inline float gauss(U3 v) {
    const U3 h = pcg(v);
    const double a = std::max(static_cast<double>(einheit(h[0])), 1e-7);
    const double b = einheit(h[1]);
    return static_cast<float>(std::sqrt(-2.0 * std::log(a)) * std::cos(6.2831853 * b));
}

inline float ecke(int x, int y, int z, uint32_t s) {
    return einheit(pcg({static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(z) + s * 0x9E3779B9u})[0]);
}

inline float wert3(double px, double py, double pz, float saat) {
    const double i[3] = {std::floor(px), std::floor(py), std::floor(pz)};
    const double f[3] = {px - i[0], py - i[1], pz - i[2]};
    double g[3];
    for (int k = 0; k < 3; ++k) g[k] = f[k] * f[k] * f[k] * (f[k] * (f[k] * 6 - 15) + 10);
    const int x = static_cast<int>(i[0]), y = static_cast<int>(i[1]), z = static_cast<int>(i[2]);
    const uint32_t s = static_cast<uint32_t>(static_cast<int32_t>(saat));
    auto mix = [](double a, double b, double t) { return a * (1 - t) + b * t; };
    const double a0 = mix(ecke(x, y, z, s), ecke(x + 1, y, z, s), g[0]);
    const double a1 = mix(ecke(x, y + 1, z, s), ecke(x + 1, y + 1, z, s), g[0]);
    const double b0 = mix(ecke(x, y, z + 1, s), ecke(x + 1, y, z + 1, s), g[0]);
    const double b1 = mix(ecke(x, y + 1, z + 1, s), ecke(x + 1, y + 1, z + 1, s), g[0]);
    return static_cast<float>(mix(mix(a0, a1, g[1]), mix(b0, b1, g[1]), g[2]));
}

// The n-gon measure as the design writes it (angle to the nearest edge normal).
inline double vieleck(double x, double y, double n, double dreh) {
    const double seg = 2.0 * M_PI / n;
    const double a = (x == 0.0 && y == 0.0 ? 0.0 : std::atan2(y, x)) - dreh;
    const double b = a - seg * std::floor(a / seg + 0.5);
    return std::hypot(x, y) * std::cos(b);
}

// The same measure as the largest dot product with the edge normals.
inline double vieleckNormalen(double x, double y, int n, double dreh) {
    double m = -1e300;
    for (int k = 0; k < n; ++k) {
        const double w = dreh + k * 2.0 * M_PI / n;
        m = std::max(m, x * std::cos(w) + y * std::sin(w));
    }
    return m;
}

// The engine's list with only effect T, so a test compiles nothing else.
template <class T>
Effektliste nur() {
    Effektliste l;
    effektAnmelden<T>(l);
    return l;
}

// Mean absolute difference in b, g, r over the rows [y0, y1).
inline double abweichung(const BGRABild& a, const BGRABild& b, int y0, int y1) {
    double s = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < a.breite; ++x)
            for (int k = 0; k < 3; ++k, ++n) s += std::abs(a.pixel(x, y)[k] - b.pixel(x, y)[k]);
    return n ? s / n : 0.0;
}

// Mean of one channel (0 b, 1 g, 2 r) over the picture.
inline double mittel(const BGRABild& b, int kanal) {
    double s = 0;
    for (int y = 0; y < b.hoehe; ++y)
        for (int x = 0; x < b.breite; ++x) s += b.pixel(x, y)[kanal];
    return s / (b.breite * b.hoehe);
}

// A small outdoor scene: sky (bluer at the top), a white sun at (0.7, 0.2),
// green-brown ground below the middle and a skin-coloured disc.
inline BGRABild szene(int w, int h) {
    BGRABild b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double fx = (x + 0.5) / w, fy = (y + 0.5) / h;
            int r, g, bl;
            if (fy < 0.5) {
                r = static_cast<int>(90 + 60 * fy);
                g = static_cast<int>(140 + 60 * fy);
                bl = 230;
            } else {
                r = static_cast<int>(60 + 40 * fx);
                g = static_cast<int>(80 + 30 * fy);
                bl = 40;
            }
            const double dx = (fx - 0.7) * w / h, dy = fy - 0.2;
            if (dx * dx + dy * dy < 0.006) r = g = bl = 255;
            const double sx = (fx - 0.3) * w / h, sy = fy - 0.6;
            if (sx * sx + sy * sy * 0.5 < 0.012) {
                r = 224;
                g = 172;
                bl = 140;
            }
            uint8_t* p = b.pixel(x, y);
            p[0] = static_cast<uint8_t>(bl);
            p[1] = static_cast<uint8_t>(g);
            p[2] = static_cast<uint8_t>(r);
            p[3] = 255;
        }
    return b;
}

}  // namespace lichtreferenz
