#pragma once
// Peak normalisation to a fixed target. Pure functions on the caller's data.

#include <optional>
#include <span>

namespace Normalisierung {

inline constexpr float ziel = 0.891f;               // about -1 dB below full scale
inline constexpr float hoechsteVerstaerkung = 20.0f;

// Largest absolute value, 0 for an empty list.
float spitze(std::span<const float> werte);

// min(ziel / spitze, 20), or nothing when spitze <= 0.0001.
std::optional<float> faktor(float spitze, float ziel);

// Scales in place; returns the gain, or nothing (list unchanged) when the
// list is empty or its peak is <= 0.0001.
std::optional<float> normalisiere(std::span<float> werte, float ziel);

// 20 * log10(x).
float dezibel(float x);

}  // namespace Normalisierung
