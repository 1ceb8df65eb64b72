#pragma once
// Tempo from a list of event times (taps or finger snaps).
//
// A pure function without state: the caller keeps the event list and decides
// when to ask. Runs on the main thread; allocates a small interval list.

#include <cstdint>
#include <optional>
#include <span>

namespace Tempo {

// Estimates are folded by octaves into this range.
inline constexpr double minBPM = 60.0;
inline constexpr double maxBPM = 200.0;

struct Schaetzung {
    double bpm = 0.0;    // 60 ... 200, one decimal
    int64_t phase = 0;   // clock position of the newest event used; taken as a beat
    int64_t anzahl = 0;  // events used, at most the window

    bool operator==(const Schaetzung&) const = default;
};

// `einsaetze`: event positions in samples, oldest first. Uses the newest
// `fenster` of them (a negative window counts as 0). Nothing when fewer than
// three events are used, when the median interval is not positive, or when
// the rate gives no finite tempo.
std::optional<Schaetzung> schaetze(std::span<const int64_t> einsaetze, double abtastrate, int64_t fenster);

}  // namespace Tempo
