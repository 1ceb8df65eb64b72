#pragma once
// The glitch-retro family's random source: SplitMix64 with one 64-bit state.
// Every effect owns one, seeded from the system's random device (never 0),
// so runs differ; tests set `zustand` directly. Each operation states how
// many steps it takes, since the effects' decisions follow the exact order
// of draws. Effect worker thread only (one per effect object).

#include <cstdint>

struct GRZufall {
    uint64_t zustand;

    GRZufall();
    explicit GRZufall(uint64_t z) : zustand(z) {}

    // One step; the 64-bit output.
    uint64_t naechster();
    // One step: uniform in [0, 1) with 53 bits.
    double gleich();
    // [lo, hi): one step, or none and lo when lo >= hi.
    int64_t integers(int64_t lo, int64_t hi);
    int64_t randInt(int64_t lo, int64_t hi) { return integers(lo, hi); }
    // One step: the output's unsigned remainder modulo m (m > 0).
    int64_t modulo(uint64_t m) { return static_cast<int64_t>(naechster() % m); }
    // Box-Muller, always two steps; the second value is not kept.
    double normal(double mittel, double streuung);

    struct Spanne {
        int64_t start;
        int64_t laenge;
    };
    // An extent in lo..hi (clamped to n, at least 1) and a start that keeps it
    // inside n: one step, and a second only when the start has room.
    Spanne spanne(int64_t n, int64_t lo, int64_t hi);

    struct Rechteck {
        int64_t x, y, b, h;
    };
    // spanne of the width, then of the height, with the same bounds.
    Rechteck box(int64_t breite, int64_t hoehe, int64_t klein, int64_t gross);
};
