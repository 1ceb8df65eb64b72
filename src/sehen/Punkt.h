#pragma once
// A point or vector in image pixels (x right, y down), single precision, with
// the few operations the face geometry and the flow need.

#include <cmath>

struct Punkt {
    float x = 0.0f;
    float y = 0.0f;
};

inline Punkt operator+(Punkt a, Punkt b) { return {a.x + b.x, a.y + b.y}; }
inline Punkt operator-(Punkt a, Punkt b) { return {a.x - b.x, a.y - b.y}; }
inline Punkt operator-(Punkt a) { return {-a.x, -a.y}; }
inline Punkt operator*(Punkt a, float s) { return {a.x * s, a.y * s}; }
inline Punkt operator*(float s, Punkt a) { return {s * a.x, s * a.y}; }
inline Punkt operator/(Punkt a, float s) { return {a.x / s, a.y / s}; }
inline Punkt& operator+=(Punkt& a, Punkt b) { a.x += b.x; a.y += b.y; return a; }
inline Punkt& operator-=(Punkt& a, Punkt b) { a.x -= b.x; a.y -= b.y; return a; }
inline bool operator==(Punkt a, Punkt b) { return a.x == b.x && a.y == b.y; }

inline float skalar(Punkt a, Punkt b) { return a.x * b.x + a.y * b.y; }
inline float kreuz(Punkt a, Punkt b) { return a.x * b.y - a.y * b.x; }
inline float laenge(Punkt a) { return std::sqrt(a.x * a.x + a.y * a.y); }
