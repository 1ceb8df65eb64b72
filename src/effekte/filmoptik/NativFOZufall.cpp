/*
 * Advances one state word per draw and mixes it into the output, so the order and number of draws
 * decide each result.
 */
#include "NativFOZufall.h"

#include <algorithm>
#include <cmath>

uint64_t NativFOZufall::naechste() {
    zustand += 0x9E3779B97F4A7C15ull;
    uint64_t z = zustand;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double NativFOZufall::gleich() { return static_cast<double>(naechste() >> 11) * 0x1.0p-53; }

double NativFOZufall::normal() {
    // gleich can return 0, whose logarithm is infinite; the floor limits the result to about 7.43
    // either way.
    const double u1 = std::max(gleich(), 1e-12);
    const double u2 = gleich();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
}
