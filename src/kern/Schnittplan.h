#pragma once
// A slice plan: the loop played as a sequence of slices, each starting at its
// target position and playing its source samples at recorded speed.
// Built off the real-time thread; the track copies it into preallocated
// storage when it is installed.

#include <cstdint>
#include <vector>

struct Schnittplan {
    std::vector<int64_t> ziele;    // target start of each slice, ascending, in 0 ... L-1
    std::vector<int64_t> quellen;  // source start of each slice, in 0 ... L-1
    std::vector<int64_t> laengen;  // source samples each slice plays

    int64_t anzahl() const { return static_cast<int64_t>(ziele.size()); }

    bool operator==(const Schnittplan&) const = default;
};
