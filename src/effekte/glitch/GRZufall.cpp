/*
 * Derives every draw from one 64-bit state that naechster advances and scrambles. The same start
 * state gives the same sequence, so an added or dropped draw shifts all later results.
 */
#include "GRZufall.h"

#include <algorithm>
#include <cmath>
#include <random>

GRZufall::GRZufall() : zustand(0) {
    std::random_device quelle;
    while (zustand == 0) zustand = (static_cast<uint64_t>(quelle()) << 32) ^ static_cast<uint64_t>(quelle());
}

uint64_t GRZufall::naechster() {
    // The step is odd, so the wrapping addition visits all 2^64 states before one repeats.
    zustand += 0x9E3779B97F4A7C15ull;
    uint64_t z = zustand;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double GRZufall::gleich() { return static_cast<double>(naechster() >> 11) * 0x1.0p-53; }

int64_t GRZufall::integers(int64_t lo, int64_t hi) {
    if (lo >= hi) return lo;
    // Unsigned arithmetic keeps very wide ranges from overflowing. For lo = -3 and hi = 5 the
    // width is 8, and an output of 13 gives -3 + 5 = 2.
    const uint64_t weite = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo);
    return static_cast<int64_t>(static_cast<uint64_t>(lo) + naechster() % weite);
}

double GRZufall::normal(double mittel, double streuung) {
    // Separate statements fix the order of the two draws.
    const double u1 = gleich();
    const double u2 = gleich();
    return mittel + streuung * std::sqrt(-2.0 * std::log(std::max(u1, 1e-300))) * std::cos(6.283185307179586 * u2);
}

GRZufall::Spanne GRZufall::spanne(int64_t n, int64_t lo, int64_t hi) {
    const int64_t unten = std::max<int64_t>(1, std::min(lo, n));
    const int64_t oben = std::max(std::min(hi, n), unten);
    const int64_t laenge = integers(unten, oben + 1);
    // With n = 10 and length 8 the start is 0 to 2. A full length leaves one choice and still
    // takes a step; only n below 1 skips it.
    const int64_t raum = n - laenge + 1;
    return {raum > 0 ? integers(0, raum) : 0, laenge};
}

GRZufall::Rechteck GRZufall::box(int64_t breite, int64_t hoehe, int64_t klein, int64_t gross) {
    const Spanne x = spanne(breite, klein, gross);
    const Spanne y = spanne(hoehe, klein, gross);
    return {x.start, y.start, x.laenge, y.laenge};
}
