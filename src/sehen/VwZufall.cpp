/*
 * Repeatable random numbers: every draw goes through naechster, a SplitMix64 step on the state s,
 * so equal seeds and an equal order of calls give equal results. Adding or removing a draw shifts
 * the numbers that later draws receive.
 */
#include "VwZufall.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
constexpr std::uint64_t kGoldenerSchritt = 0x9E3779B97F4A7C15ULL;
}

VwZufall VwZufall::ausSaat(std::uint64_t saat) { return VwZufall(saat * kGoldenerSchritt + 0x632BE59BD9B4E019ULL); }

std::uint64_t VwZufall::naechster() {
    s += kGoldenerSchritt;
    std::uint64_t z = s;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

float VwZufall::einheit() {
    // The top 24 bits fit a float exactly, so the result starts at 0 and stays below 1.
    return static_cast<float>(naechster() >> 40) * (1.0f / 16777216.0f);
}

float VwZufall::gleich(float a, float b) {
    const float u = einheit();
    return a + u * (b - a);
}

std::int64_t VwZufall::ganz(std::int64_t n) {
    // Drawn even for n <= 1, where the result is 0, so the sequence advances equally for any n.
    const std::uint64_t z = naechster();
    const std::uint64_t m = n > 1 ? static_cast<std::uint64_t>(n) : 1;
    return static_cast<std::int64_t>(z % m);
}

float VwZufall::normal() {
    if (vorrat) {
        const float v = *vorrat;
        vorrat.reset();
        return v;
    }
    const float u1 = einheit();
    const float u2 = einheit();
    // Box-Muller: two uniform numbers give two normal ones, the second kept in vorrat for the next
    // call. The lower bound keeps the logarithm finite at u1 = 0 and limits r to about 5.68.
    const float r = std::sqrt(-2.0f * std::log(std::max(u1, 1e-7f)));
    const float theta = 6.283185f * u2;
    vorrat = r * std::sin(theta);
    return r * std::cos(theta);
}

VwFeld VwZufall::normalFeld(int breite, int hoehe) {
    VwFeld f(breite, hoehe, 1);
    for (float& v : f.d) v = normal();
    return f;
}

std::vector<std::int64_t> VwZufall::auswahl(std::int64_t n, std::int64_t anzahl) {
    const std::int64_t m = std::min(n, anzahl);
    if (m <= 0) return {};
    std::vector<std::int64_t> liste(static_cast<std::size_t>(n));
    std::iota(liste.begin(), liste.end(), std::int64_t{0});
    // A shuffle stopped after m places: with n = 5 and i = 1, j lies in 1 to 4, so places already
    // drawn stay put and no number repeats.
    for (std::int64_t i = 0; i < m; ++i) {
        const std::uint64_t rest = static_cast<std::uint64_t>(std::max<std::int64_t>(n - i, 1));
        const std::int64_t j = i + static_cast<std::int64_t>(naechster() % rest);
        std::swap(liste[static_cast<std::size_t>(i)], liste[static_cast<std::size_t>(j)]);
    }
    liste.resize(static_cast<std::size_t>(m));
    return liste;
}
