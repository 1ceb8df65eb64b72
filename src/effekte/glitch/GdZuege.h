#pragma once
// Glitch-Dimension's small helpers for building records on the CPU: floats
// for the records, uniform draws in a range, the two roundings to whole
// numbers and the seed range. Pure functions; the effect worker thread.

#include <cmath>
#include <cstdint>

#include "GRZufall.h"

namespace gd {

inline float f(double v) { return static_cast<float>(v); }
inline float f(int64_t v) { return static_cast<float>(v); }
// A uniform draw between a and b.
inline double gleich(GRZufall& r, double a, double b) { return a + (b - a) * r.gleich(); }
inline int64_t abwaerts(double v) { return static_cast<int64_t>(std::floor(v)); }
inline int64_t ganz(double v) { return static_cast<int64_t>(std::trunc(v)); }
constexpr uint64_t kSaat = 1u << 24;

}  // namespace gd
