#pragma once
// The seeded generator of the transformation effects (SplitMix64), so that a
// scene's noise, jitter and random choices are the same on every run.
//
// A value record mutated by every draw; one owner, no sharing between threads.

#include <cstdint>
#include <optional>
#include <vector>

#include "VwFeld.h"

struct VwZufall {
    std::uint64_t s = 0;           // generator state
    std::optional<float> vorrat;   // second value of the last normal pair

    VwZufall() = default;
    explicit VwZufall(std::uint64_t zustand) : s(zustand) {}
    // The generator made from a seed: s = saat × 0x9E3779B97F4A7C15 + 0x632BE59BD9B4E019.
    static VwZufall ausSaat(std::uint64_t saat);

    // One raw SplitMix64 step.
    std::uint64_t naechster();
    // Uniform in [0, 1): the top 24 bits of one step times 2^-24.
    float einheit();

    // a + u × (b − a), one step.
    float gleich(float a, float b);
    // One step modulo max(n, 1): 0 for n ≤ 1, else 0 ≤ result < n.
    std::int64_t ganz(std::int64_t n);
    // Standard normal by Box-Muller; the pair's second value is kept for the next call.
    float normal();
    // A one-channel field of b × h calls of `normal`, in index order.
    VwFeld normalFeld(int breite, int hoehe);
    // min(n, anzahl) distinct indices out of 0 ..< n by a partial Fisher-Yates shuffle.
    std::vector<std::int64_t> auswahl(std::int64_t n, std::int64_t anzahl);
};
