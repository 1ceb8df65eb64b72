#pragma once
// The realistic stage of "VHS Bandsalat": in a cycle of 300 frames the
// picture is calm, then wobbles, stretches and loses colour stability more
// and more, sometimes drops to the recorder's blue screen, and recovers.
// Effect worker thread only.

#include "NativVHSEcht.h"

class NativVHSEchtBandsalat : public NativVHSEchtBasis {
public:
    struct Plan {
        bool blau = false;         // the frame is the blue screen
        float staerke = 0;         // intensity e of the tangle, 0...1
        Vier welle{};              // record of the wobble pass (time, e, stretch, 0)
        std::vector<Vier> zeilen;  // the edited table (empty when calm or blue)
    };

    void rendern(EffektSchritt& s) override;
    // The frame of the current tick (after it advanced) for a target `breite` wide.
    Plan plan(int breite) const;
    // The intensity at phase s = (tick mod 300) / 300.
    static float intensitaet(double s);
    static NativVHSEcht::Parameter parameter(float e);
};
