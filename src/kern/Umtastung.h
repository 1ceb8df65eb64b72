#pragma once
// Linear resampling of a sample list from one rate to another, without
// anti-alias filtering. Pure; runs on whichever thread calls it (the input
// tap, import tasks, the main thread), never on the render thread: it
// allocates its output.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Umtastung {

// round(n * nach / von) samples, each interpolated between its two
// neighbours; past the last input sample the output holds the last sample.
// Returns the input unchanged when the rates are equal, either is not
// positive (or not a number) or the list is empty. The output never holds
// more than `hoechstens` samples: rates from outside (file headers, devices)
// must not be able to demand an arbitrary allocation.
std::vector<float> linear(std::span<const float> werte, double von, double nach,
                          std::optional<int64_t> hoechstens = std::nullopt);

// The same into the caller's storage, for the input tap's real-time thread:
// writes the first min(m, ziel.size()) samples of what `linear` returns and
// gives their count. Allocates nothing.
int64_t linearIn(std::span<const float> werte, double von, double nach, std::span<float> ziel);

// The number of samples `linear` returns for n samples (without a cap).
int64_t laenge(int64_t n, double von, double nach);

}  // namespace Umtastung
