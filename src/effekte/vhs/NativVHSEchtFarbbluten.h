#pragma once
// The realistic stage of "VHS Farbbluten": three frames in every nineteen a band of 28 lines
// shows shifted, doubled colour; the chroma is smeared over the previous
// frame.
// Effect worker thread only.

#include "NativVHSEcht.h"

class NativVHSEchtFarbbluten : public NativVHSEchtBasis {
public:
    // tick + 1, then the playback of the input with this frame's table.
    void rendern(EffektSchritt& s) override;
    // The edited line table of the current tick for a target `breite` wide.
    std::vector<Vier> zeilen(int breite) const;
    // The playback settings of the current tick.
    NativVHSEcht::Parameter parameter() const;
};
