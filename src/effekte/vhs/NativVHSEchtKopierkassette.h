#pragma once
// The realistic stage of "VHS Kopierkassette": a worn copy, soft with an echo and weak colour;
// four frames in every twenty-seven the bottom 48 lines skew sideways and
// the head switching grows.
// Effect worker thread only.

#include "NativVHSEcht.h"

class NativVHSEchtKopierkassette : public NativVHSEchtBasis {
public:
    // tick + 1, then the playback of the input with this frame's table.
    void rendern(EffektSchritt& s) override;
    // The edited line table of the current tick for a target `breite` wide.
    std::vector<Vier> zeilen(int breite) const;
    // The playback settings of the current tick.
    NativVHSEcht::Parameter parameter() const;
    // A burst frame: the bottom skews and the head switching grows.
    bool stoss() const;
};
