#pragma once
// "Comic": four soft tone steps with strong colours, Ben-Day dots on a
// 45-degree screen in the mid-tones, ink contours and deep shadows; the
// "Manga" variant is monochrome with grey dots. Options "variante" and
// "raster" (dot pitch).

#include "KmEffekt.h"

class NativComic : public KmEffekt {
public:
    struct Plan {
        float s;
        float aSigma;
        float bSigma;
        Vier ausgabe;   // (scale, dot pitch, manga flag, 0)
    };
    static Plan plan(int zielHoehe, int variante, int raster);

    NativComic();
    const Shadertext& shader() const override;

protected:
    bool bild(EffektSchritt& s) override;
};
