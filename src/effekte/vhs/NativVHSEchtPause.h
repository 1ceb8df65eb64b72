#pragma once
// The realistic stage of "VHS Pause": a recorder in pause shows one held
// frame (renewed every 75 frames), line-doubled, with a noise bar running
// down 8 lines a frame, now and then a jump of two lines, and the overlay
// "PAUSE  II". Effect worker thread only.

#include "NativVHSEcht.h"
#include "NativVHSOSD.h"

class NativVHSEchtPause : public NativVHSEchtBasis {
public:
    struct Plan {
        std::vector<Vier> zeilen;  // the edited table
        float senkrecht = 0;       // the jump: 0 or +-2 H / 576
    };

    void aktivieren() override;
    void rendern(EffektSchritt& s) override;
    // The table and jump of the current tick (after it advanced) for a W x H target.
    Plan plan(int breite, int hoehe) const;
    static NativVHSEcht::Parameter parameter(float senkrecht);
    // The overlay at w x h: "PAUSE  II" at the top left, scaled from the tape band.
    static void anzeige(NativVHSLeinwand& l, int w, int h);

    bool gehalten = false;
    NativVHSOSD osd;
};
