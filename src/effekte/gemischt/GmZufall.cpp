/*
 * Scales one 53-bit uniform draw from a 64-bit generator into doubles, floats or whole numbers.
 */
#include "GmZufall.h"

#include <cmath>

GmZufall::GmZufall() {
    std::random_device quelle;
    gen_.seed((static_cast<uint64_t>(quelle()) << 32) ^ quelle());
}

// Keeps the top 53 bits, as many as a double holds exactly, so the largest result is still below
// 1.
double GmZufall::einheit() { return static_cast<double>(gen_() >> 11) * 0x1.0p-53; }

float GmZufall::zwischen(float lo, float hi) {
    const float x = lo + static_cast<float>(einheit()) * (hi - lo);
    // Float rounding may reach the open end.
    return x < hi ? x : std::nextafter(hi, lo);
}

int GmZufall::ganz(int lo, int hi) {
    if (hi <= lo) return lo;
    const uint64_t n = static_cast<uint64_t>(hi - lo) + 1;
    // The remainder catches a product that rounding lifts to n itself.
    return lo + static_cast<int>(static_cast<uint64_t>(einheit() * static_cast<double>(n)) % n);
}
