#pragma once
// The family's CPU random numbers: SplitMix64 on one 64-bit state word.
// Effects seed a fresh generator per decision from their `saat` and a
// constant of their own, so every draw is a pure function of seed, constant
// and counter (scrubbing time reproduces a frame).

#include <cstdint>

struct NativFOZufall {
    uint64_t zustand = 0;

    // One step: the next 64-bit output.
    uint64_t naechste();
    // A uniform number in [0, 1) from the top 53 bits of one step.
    double gleich();
    // A standard normal number from two uniform draws (Box-Muller, cosine branch).
    double normal();

    // The usual seed form: (saat << 32) XOR konstante.
    static uint64_t saatZustand(uint32_t saat, uint64_t konstante) {
        return (static_cast<uint64_t>(saat) << 32) ^ konstante;
    }
    // The counter term some seeds add: (zaehler XOR klein) * golden ratio, modulo 2^64.
    static uint64_t zaehlerTerm(uint64_t zaehler, uint64_t klein) { return (zaehler ^ klein) * 0x9E3779B97F4A7C15ull; }
};
