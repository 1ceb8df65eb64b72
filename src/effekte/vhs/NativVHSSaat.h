#pragma once
// The seeded generator of the tape family (SplitMix64) and the draws made
// from it. Every seeded decision of the mouldy tape and the realistic stage
// comes from here, so equal seeds give equal results on every run and machine.

#include <cstdint>
#include <tuple>
#include <utility>

struct NativVHSSaat {
    using result_type = uint64_t;
    explicit NativVHSSaat(uint64_t saat = 0) : z(saat) {}
    static constexpr uint64_t min() { return 0; }
    static constexpr uint64_t max() { return ~uint64_t{0}; }

    uint64_t next() {
        z += 0x9E3779B97F4A7C15ull;
        uint64_t x = z;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        return x ^ (x >> 31);
    }
    uint64_t operator()() { return next(); }

    // Uniform in [a, b) from the low 53 bits; a result equal to b is drawn again.
    double gleich(double a, double b) {
        for (;;) {
            const double u = static_cast<double>(next() & ((uint64_t{1} << 53) - 1)) * 0x1p-53;
            const double v = u * (b - a) + a;
            if (v != b) return v;
        }
    }
    // The full 128-bit product x * n as (high, low) words.
    static std::pair<uint64_t, uint64_t> produkt(uint64_t x, uint64_t n) {
        const uint64_t xl = x & 0xFFFFFFFFu, xh = x >> 32, nl = n & 0xFFFFFFFFu, nh = n >> 32;
        const uint64_t ll = xl * nl, lh = xl * nh, hl = xh * nl, hh = xh * nh;
        const uint64_t mitte = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
        return {hh + (lh >> 32) + (hl >> 32) + (mitte >> 32), (mitte << 32) | (ll & 0xFFFFFFFFu)};
    }
    // Uniform integer below n > 0 (multiply and reject, without bias).
    uint64_t unter(uint64_t n) {
        auto [hi, lo] = produkt(next(), n);
        if (lo < n) {
            const uint64_t t = (0 - n) % n;
            while (lo < t) std::tie(hi, lo) = produkt(next(), n);
        }
        return hi;
    }
    // Uniform integer in [lo, hi).
    int64_t ganz(int64_t lo, int64_t hi) { return lo + static_cast<int64_t>(unter(static_cast<uint64_t>(hi - lo))); }
    // Fisher-Yates from the front; fewer than two elements draw nothing.
    template <class Feld>
    void mischen(Feld& f) {
        size_t i = f.size(), j = 0;
        while (i >= 2) {
            const uint64_t r = unter(i);
            if (r > 0) std::swap(f[j], f[j + r]);
            ++j;
            --i;
        }
    }

    uint64_t z;
};
