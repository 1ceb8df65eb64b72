#pragma once
// The realistic stage of "VHS Vorspulen": phases of 150 frames alternate
// between winding forward (the live picture, kept downscaled in a ring of
// 150 frames) and rewinding (the ring's frames backwards, three per frame).
// Wide bands of shifted, snowy lines roll through the picture; the overlay
// shows the winding direction. The overlay's drawing is the effect's own
// display drawing, handed in when the stage is made.
// Effect worker thread only.

#include <functional>

#include "NativVHSEcht.h"
#include "NativVHSOSD.h"

class NativVHSEchtVorspulen : public NativVHSEchtBasis {
public:
    // Draws the display on a w x h layer; `vorwaerts` while winding forward.
    using Anzeige = std::function<void(NativVHSLeinwand&, int w, int h, bool vorwaerts)>;

    explicit NativVHSEchtVorspulen(Anzeige anzeige = {}) : anzeige(std::move(anzeige)) {}
    void aktivieren() override;
    void rendern(EffektSchritt& s) override;
    // Winding forward in the current tick (after it advanced)?
    bool vorwaerts() const { return (tick / 150) % 2 == 0; }
    // The edited table of the current tick for a target `breite` wide.
    std::vector<Vier> zeilen(int breite) const;
    static NativVHSEcht::Parameter parameter();

    NativVHSEchtRing ring{150};
    int rueckPos = 0;
    NativVHSOSD osd;
    Anzeige anzeige;
};
