#pragma once
// A slice plan: the loop played as a sequence of slices, each starting at its
// target position and playing its source samples at recorded speed.
// Built off the real-time thread; the track copies it into preallocated
// storage when it is installed.

#include <cstdint>
#include <span>
#include <vector>

#include "Einsatz.h"

struct Schnittplan {
    std::vector<int64_t> ziele;    // target start of each slice, ascending, in 0 ... L-1
    std::vector<int64_t> quellen;  // source start of each slice, in 0 ... L-1
    std::vector<int64_t> laengen;  // source samples each slice plays

    int64_t anzahl() const { return static_cast<int64_t>(ziele.size()); }

    // Moves onset positions from the source time line to the played one:
    // an onset inside a slice's source lands at the same offset after the
    // slice's target. Onsets in no slice keep their position.
    std::vector<Einsatz> abbilden(std::span<const Einsatz> einsaetze, int64_t laenge, int64_t toleranz) const;

    bool operator==(const Schnittplan&) const = default;
};
