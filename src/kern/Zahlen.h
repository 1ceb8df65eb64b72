#pragma once
// Number helpers shared by the whole core.
//
// The engine's arithmetic follows a few fixed rules: "rounded" means halves
// away from zero, "truncated" means toward zero, positions wrap into [0, L)
// with a non-negative remainder, and lengths combined from outside data are
// added with an overflow check. Converting a non-finite or out-of-range value
// to an integer is a programming error and stops the process; values from
// outside (settings, files, devices) are clamped before they get here.
//
// Every function here is safe on the real-time thread: no allocation, no lock.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <span>

namespace Zahl {

// Stops the process on a broken invariant. Only reached through a bug.
[[noreturn]] inline void abbruch(const char* grund) {
    std::fputs("Vindora: fataler Fehler: ", stderr);
    std::fputs(grund, stderr);
    std::fputc('\n', stderr);
    std::abort();
}

// Doubles at or beyond these bounds do not fit an int64_t.
inline constexpr double kInt64Unten = -9223372036854775808.0;
inline constexpr double kInt64Oben = 9223372036854775808.0;

inline bool passtInInt64(double x) { return x >= kInt64Unten && x < kInt64Oben; }

// Truncated toward zero; non-finite or overflowing input is fatal.
inline int64_t abgeschnitten(double x) {
    if (!std::isfinite(x)) abbruch("nicht endlicher Wert in Ganzzahl gewandelt");
    double t = std::trunc(x);
    if (!passtInInt64(t)) abbruch("Ueberlauf beim Wandeln in Ganzzahl");
    return static_cast<int64_t>(t);
}

// Rounded to nearest, halves away from zero (std::round, never rint).
inline int64_t gerundet(double x) {
    if (!std::isfinite(x)) abbruch("nicht endlicher Wert in Ganzzahl gewandelt");
    double r = std::round(x);
    if (!passtInInt64(r)) abbruch("Ueberlauf beim Wandeln in Ganzzahl");
    return static_cast<int64_t>(r);
}

// Floor as an integer; same checks as above.
inline int64_t abgerundet(double x) {
    if (!std::isfinite(x)) abbruch("nicht endlicher Wert in Ganzzahl gewandelt");
    double r = std::floor(x);
    if (!passtInInt64(r)) abbruch("Ueberlauf beim Wandeln in Ganzzahl");
    return static_cast<int64_t>(r);
}

// The same conversions for values that may come from outside: nothing
// instead of a stop.
inline std::optional<int64_t> abgeschnittenSicher(double x) {
    if (!std::isfinite(x)) return std::nullopt;
    double t = std::trunc(x);
    if (!passtInInt64(t)) return std::nullopt;
    return static_cast<int64_t>(t);
}

inline std::optional<int64_t> gerundetSicher(double x) {
    if (!std::isfinite(x)) return std::nullopt;
    double r = std::round(x);
    if (!passtInInt64(r)) return std::nullopt;
    return static_cast<int64_t>(r);
}

// Remainder in [0, l) for l > 0; `%` keeps the dividend's sign.
inline int64_t modulo(int64_t a, int64_t l) {
    if (l <= 0) abbruch("Modulo mit Laenge <= 0");
    int64_t r = a % l;
    return r < 0 ? r + l : r;
}

// Remainder in [0, l) for l > 0. fmod keeps the sign; a tiny negative
// remainder plus l can round up to exactly l, which is folded back to 0.
inline double modulo(double a, double l) {
    double r = std::fmod(a, l);
    if (r < 0) r += l;
    if (r >= l) r = 0;
    return r;
}

// x - floor(x), promised < 1 (a tiny negative x would give exactly 1.0).
inline double bruchteil(double x) {
    double f = x - std::floor(x);
    return f >= 1.0 ? 0.0 : f;
}

// Overflow-checked arithmetic for lengths and positions built from outside data.
inline std::optional<int64_t> summe(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r)) return std::nullopt;
    return r;
}

inline std::optional<int64_t> differenz(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_sub_overflow(a, b, &r)) return std::nullopt;
    return r;
}

inline std::optional<int64_t> produkt(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
    return r;
}

// Largest absolute value; 0 for an empty list. `>` skips NaN.
inline float betragMaximum(std::span<const float> werte) {
    float m = 0.0f;
    for (float w : werte) {
        float b = std::fabs(w);
        if (b > m) m = b;
    }
    return m;
}

// Largest value; 0 for an empty list. `>` skips NaN.
inline float maximum(std::span<const float> werte) {
    float m = -std::numeric_limits<float>::infinity();
    for (float w : werte)
        if (w > m) m = w;
    return werte.empty() ? 0.0f : m;
}

}  // namespace Zahl
