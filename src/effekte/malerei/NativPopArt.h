#pragma once
// "Pop-Art": the picture repeated in a grid of tiles, each posterised into
// four colours of its own palette, with a black screen-print layer slightly
// out of register per tile and light joints between the tiles. Options
// "raster" (tiles per side) and "farben" (palette set).

#include "KmEffekt.h"

class NativPopArt : public KmEffekt {
public:
    struct Plan {
        float s;
        float aSigma;
        float bSigma;
        Vier ausgabe;   // (scale, tiles per side, palette set, 0)
    };
    static Plan plan(int zielHoehe, int raster, int farben);

    NativPopArt();
    const Shadertext& shader() const override;

protected:
    bool bild(EffektSchritt& s) override;
};
