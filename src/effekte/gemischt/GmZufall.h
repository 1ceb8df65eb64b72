#pragma once
// The family's CPU-side random source: uniform numbers from a generator
// seeded by the system's random device, so runs differ. Tests fix the seed
// through `saat`. Effect worker thread only (one per effect object).

#include <cstdint>
#include <random>

class GmZufall {
public:
    GmZufall();
    void saat(uint64_t s) { gen_.seed(s); }
    // Uniform in [0, 1), 64-bit.
    double einheit();
    // Uniform in [lo, hi) as a 32-bit float (never hi itself).
    float zwischen(float lo, float hi);
    // Uniform whole number in lo..hi (both included).
    int ganz(int lo, int hi);

private:
    std::mt19937_64 gen_;
};

// A countdown that fires every few frames: `schritt` counts one frame and,
// when the countdown has run out, reloads it with a uniform whole number in
// lo..hi and reports true.
struct GmWechsel {
    int64_t zaehler = 0;
    int bisWechsel;

    explicit GmWechsel(int erster) : bisWechsel(erster) {}
    bool schritt(GmZufall& z, int lo, int hi) {
        ++zaehler;
        if (--bisWechsel > 0) return false;
        bisWechsel = z.ganz(lo, hi);
        return true;
    }
};
