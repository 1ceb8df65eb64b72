#pragma once
// Beat analysis of recorded loops: onsets, their offset from a beat grid,
// bar lines, tempo, and the slice plan that puts the beats on the grid.
//
// Everything here is a pure function over the caller's samples, run off the
// real-time thread (main thread or background analysis tasks); nothing keeps
// state, so calls may run on several threads at once. Every loop is treated as
// circular: windows, neighbours and distances wrap at the loop end.
//
// Bar lines may come from outside (a set file). Every function that combines
// them with a length checks for overflow, and a list that would overflow is
// not valid.

#include <cstdint>

#include <optional>
#include <span>
#include <vector>

#include "Einsatz.h"
#include "Schnittplan.h"

// An onset: where a new sound begins in a loop and how loud it is there.

namespace Schlaganalyse {

// Parameters of the onset detector.
struct Feinheit {
    float sprungDB = 6.0f;          // least energy jump over the reference, dB
    float bodenDB = -30.0f;         // floor relative to the loudest frame, dB
    double abstand = 0.04;          // least distance between onsets, seconds
    bool hoehen = false;            // also analyse the first difference
    bool hoechstwertBezug = false;  // reference = maximum of 20 ms of earlier frames

    // For alignment, tempo and the onsets shown on the rings.
    static const Feinheit standard;

    // For slicing, bar lines and the downbeat; e is clamped to 0 ... 1
    // (NaN counts as 0). Higher is more sensitive.
    static Feinheit autoslice(double empfindlichkeit);

    bool operator==(const Feinheit&) const = default;
};

inline constexpr Feinheit Feinheit::standard{6.0f, -30.0f, 0.04, false, false};

// The fewest onsets from which an offset can be measured.
inline constexpr int64_t mindestEinsaetze = 4;

// Onsets of a loop, sorted by position. Fewer than 512 samples, silence or
// no jump above the threshold give none.
std::vector<Einsatz> einsaetze(std::span<const float> werte, double abtastrate, const Feinheit& feinheit);

}  // namespace Schlaganalyse
