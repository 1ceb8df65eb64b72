/*
 * Recomputes the tape effects pixel by pixel on the CPU so that tests can hold them against
 * textures read back from the GPU. A read-back picture becomes a Bild, a kernel such as signal
 * turns it into another Bild, and abstand gives the largest deviation. The noise has no running
 * state: each value is a hash of position, tick and a number derived from the seed, so pixels can
 * be computed in any order. Stored channels are expected to be whole numbers from 0 to 255, which
 * u8 ensures at the end of the picture functions.
 */
#pragma once
// A small CPU version of the VHS family's kernels, written from their
// formulas in single precision, for comparing the GPU's results level by level.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "BGRABild.h"

namespace vhs_ref {

using F3 = std::array<float, 3>;

// A picture as three floats 0...255 per pixel (red, green, blue).
struct Bild {
    int w = 0, h = 0;
    std::vector<F3> p;
    Bild() = default;
    // The size is widened before multiplying so that the product is not formed in int. Pixels
    // start out black.
    Bild(int w, int h) : w(w), h(h), p(static_cast<size_t>(w) * h, F3{}) {}
    explicit Bild(const BGRABild& b) : Bild(b.breite, b.hoehe) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* q = b.pixel(x, y);
                // The source bytes lie as B, G, R, A; red comes from index 2 and alpha is dropped.
                at(x, y) = {float(q[2]), float(q[1]), float(q[0])};
            }
    }
    // There is no bounds check, so callers wrap or clamp their coordinates first.
    F3& at(int x, int y) { return p[static_cast<size_t>(y) * w + x]; }
    const F3& at(int x, int y) const { return p[static_cast<size_t>(y) * w + x]; }
};

// Largest channel difference between a reference and a read-back picture.
inline int abstand(const Bild& a, const BGRABild& b) {
    // Unequal sizes return 1048576, far above any channel difference, so a tolerance check fails
    // and no pixel is read out of range.
    if (a.w != b.breite || a.h != b.hoehe) return 1 << 20;
    int m = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const uint8_t* q = b.pixel(x, y);
            const F3& r = a.at(x, y);
            // int() cuts off fractions, so a reference value of 12.9 would count as 12.
            m = std::max({m, std::abs(int(r[0]) - q[2]), std::abs(int(r[1]) - q[1]), std::abs(int(r[2]) - q[0])});
        }
    return m;
}

// Relies on unsigned arithmetic wrapping at 32 bits. The variable shift lies between 4 and 19, so
// it is always defined.
inline uint32_t pcg(uint32_t v) {
    uint32_t s = v * 747796405u + 2891336453u;
    uint32_t w = ((s >> ((s >> 28u) + 4u)) ^ s) * 277803737u;
    return (w >> 22u) ^ w;
}
inline uint32_t hash(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return pcg(pcg(pcg(pcg(a) ^ b) ^ c) ^ d); }
inline float gleich(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // The upper 24 bits are used. The added half keeps the smallest result at 0.5 / 16777216
    // instead of 0, which normal needs for its logarithm.
    return (float(hash(a, b, c, d) >> 8u) + 0.5f) / 16777216.0f;
}
// Box-Muller: two uniform values give one normally distributed value. The second draw changes d,
// otherwise both would be the same number.
inline float normal(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    const float u1 = gleich(a, b, c, d), u2 = gleich(a, b, c, d ^ 0x5bd1e995u);
    return std::sqrt(-2.0f * std::log(u1)) * std::cos(6.28318531f * u2);
}
// Both ends are included: for -3 and 3 the remainder modulo 7 is 0 to 6.
inline float ganz(int lo, int hi, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return float(lo + int(hash(a, b, c, d) % uint32_t(hi - lo + 1)));
}
// Ties go to the even number in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
inline float u8(float v) { return std::clamp(std::nearbyint(v), 0.0f, 255.0f); }
inline F3 u8(F3 v) { return {u8(v[0]), u8(v[1]), u8(v[2])}; }
// The order is Y, Cr, Cb, with both colour parts centred on 128; rgb and signal expect the same
// order.
inline F3 ycc(F3 c) {
    const float y = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
    return {y, (c[0] - y) * 0.713f + 128.0f, (c[2] - y) * 0.564f + 128.0f};
}
inline F3 rgb(F3 c) {
    const float cr = c[1] - 128.0f, cb = c[2] - 128.0f;
    return {c[0] + 1.403f * cr, c[0] - 0.714f * cr - 0.344f * cb, c[0] + 1.773f * cb};
}
// Integer division for whole numbers held in floats. The quarter catches quotients that rounding
// leaves just under a whole number, yet is too small to lift 99 / 100 to 1.
inline float idiv(float n, float d) { return std::floor((n + 0.25f) / d); }
// The % operator keeps the sign of a, so -7 modulo 384 has to be lifted to 377.
inline int mod(int a, int n) {
    const int r = a % n;
    return r < 0 ? r + n : r;
}
// Mirrors without repeating the edge pixel: for n = 5, -1 gives 1 and 5 gives 3.
inline int r101(int i, int n) {
    if (n == 1) return 0;
    if (i < 0) i = -i;
    if (i >= n) i = 2 * n - 2 - i;
    return std::clamp(i, 0, n - 1);
}
// Mirrors with the edge pixel repeated: for n = 5, -1 gives 0 and 5 gives 4.
inline int refl(int i, int n) {
    if (i < 0) i = -i - 1;
    if (i >= n) i = 2 * n - 1 - i;
    return std::clamp(i, 0, n - 1);
}
inline std::pair<int, float> lin(int d, int quelle, int ziel) {
    // Maps pixel centres: from 2 to 4 pixels, d = 1 lands at 0.25, a quarter of the way from pixel
    // 0 to 1. Positions beyond the outer centres take the edge pixel with fraction 0.
    const float s = (float(d) + 0.5f) * float(quelle) / float(ziel) - 0.5f;
    float i = std::floor(s), f = s - i;
    if (i < 0) i = 0, f = 0;
    if (i >= float(quelle - 1)) i = float(quelle - 1), f = 0;
    return {int(i), f};
}
inline F3 mischen(F3 a, F3 b, float f) { return {a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f}; }
inline F3 linX(const Bild& t, int x, int y, int ziel) {
    const auto [i, f] = lin(x, t.w, ziel);
    const int j = std::min(i + 1, t.w - 1);
    return u8(mischen(t.at(i, y), t.at(j, y), f));
}

inline Bild flaeche(const Bild& ein, int w, int h, bool wandeln) {
    Bild aus(w, h);
    const float sx = float(ein.w) / float(w), sy = float(ein.h) / float(h);
    for (int gy = 0; gy < h; ++gy)
        for (int gx = 0; gx < w; ++gx) {
            // The target pixel's footprint in the source. From 640 to 384 wide it spans 1.67
            // pixels, so target 0 takes all of pixel 0 and two thirds of pixel 1.
            const float x0 = gx * sx, x1 = x0 + sx, y0 = gy * sy, y1 = y0 + sy;
            F3 s{};
            float g = 0;
            for (int j = int(std::floor(y0)); j < ein.h && float(j) < y1; ++j) {
                const float wy = std::min(float(j + 1), y1) - std::max(float(j), y0);
                if (wy <= 0.0001f) continue;
                for (int i = int(std::floor(x0)); i < ein.w && float(i) < x1; ++i) {
                    const float wx = std::min(float(i + 1), x1) - std::max(float(i), x0);
                    if (wx <= 0.0001f) continue;
                    F3 c = ein.at(i, j);
                    // Converted and rounded per source pixel, before averaging; converting the
                    // mean would give other levels.
                    if (wandeln) c = u8(ycc(c));
                    for (int k = 0; k < 3; ++k) s[k] += c[k] * wx * wy;
                    // Dividing by the weight actually gathered keeps the skipped slivers from
                    // darkening the mean.
                    g += wx * wy;
                }
            }
            aus.at(gx, gy) = u8(F3{s[0] / g, s[1] / g, s[2] / g});
        }
    return aus;
}

// The signal kernel with records p0, p1.
inline Bild signal(const Bild& klein, const Bild& chroma, std::array<float, 4> p0, std::array<float, 4> p1) {
    const int w = klein.w, h = klein.h;
    Bild aus(w, h);
    const float wear = p0[0];
    const uint32_t k = uint32_t(p0[2]) * 64u, ut = uint32_t(p0[3]);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int shift = int(std::nearbyint(1.2f * wear * std::sin(float(y) * 0.093f + p0[1])));
            const int top = int(p1[0]);
            // A top of -1 means no tracking band. At 288 lines the band is 22 high and is cut at
            // the lower edge.
            if (top >= 0 && y >= top && y < std::min(h, top + std::max(2, h / 13)))
                shift += std::max(1, int(std::nearbyint(5.0f * wear)));
            if (w <= 1) shift = 0;
            const int kopfOben = h - std::max(2, h / 18);
            const bool kopf = p1[1] > 0.5f;
            if (kopf && y >= kopfOben) shift += std::max(1, w / 30);
            const int xs = mod(x - shift, w);
            // The first noise term has a fixed position, so it shifts a whole line; the second
            // uses xs and therefore moves with the displaced picture.
            float Y = klein.at(xs, y)[0] + normal(0, y, ut, k + 1) * 2.2f * wear + normal(xs, y, ut, k + 2) * 4.0f * wear;
            Y = std::floor(std::clamp(Y, 0.0f, 255.0f));
            // Colour is sampled at the shifted column too, so it stays aligned with the
            // brightness.
            const auto [ix, fx] = lin(xs, chroma.w, w);
            const auto [iy, fy] = lin(y, chroma.h, h);
            const int ix1 = std::min(ix + 1, chroma.w - 1), iy1 = std::min(iy + 1, chroma.h - 1);
            const F3 m = mischen(mischen(chroma.at(ix, iy), chroma.at(ix1, iy), fx),
                                 mischen(chroma.at(ix, iy1), chroma.at(ix1, iy1), fx), fy);
            // The first hash argument is 0 for Cr and 1 for Cb, not x: each line gets one offset
            // per colour part.
            float cr = u8(m[1]) + ganz(-3, 3, 0, y, ut, k + 3), cb = u8(m[2]) + ganz(-3, 3, 1, y, ut, k + 3);
            cr = std::clamp(cr, 0.0f, 255.0f);
            cb = std::clamp(cb, 0.0f, 255.0f);
            // Only brightness is replaced, in the first two lines of the head switching zone; at
            // 288 lines these are 272 and 273.
            if (kopf && y >= kopfOben && y < kopfOben + std::min(2, h - kopfOben)) Y = ganz(0, 255, x, y, ut, k + 4);
            aus.at(x, y) = u8(rgb({Y, cr, cb}));
        }
    return aus;
}

}  // namespace vhs_ref
