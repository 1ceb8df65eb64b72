#pragma once
// The family's random numbers: SplitMix64, each draw the top 24 bits of the
// output as a float in [0, 1). Only the hex stream uses it, from a fixed
// seed, so its rows repeat after every set-up.

#include <cstdint>

struct DmZufall {
    uint64_t z = 0;

    float ziehen() {
        z += 0x9E3779B97F4A7C15ull;  // wraps
        uint64_t x = z;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        // The last xor-shift of SplitMix64 leaves the top 24 bits alone.
        return static_cast<float>(x >> 40) * 0x1.0p-24f;
    }
};
