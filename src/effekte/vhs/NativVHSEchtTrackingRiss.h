#pragma once
// The realistic stage of "VHS Tracking-Riss": a tracking tear runs down the picture, 13 lines a
// frame: a band of displaced, snowy, dropout-prone lines with two struck
// lines at its top, a recovery band below it, now and then a short burst
// of noise lines.
// Effect worker thread only.

#include "NativVHSEcht.h"

class NativVHSEchtTrackingRiss : public NativVHSEchtBasis {
public:
    // tick + 1, then the playback of the input with this frame's table.
    void rendern(EffektSchritt& s) override;
    // The edited line table of the current tick for a target `breite` wide.
    std::vector<Vier> zeilen(int breite) const;
    // The playback settings of the current tick.
    NativVHSEcht::Parameter parameter() const;
};
