#pragma once
// "Aquarell": simplified colour areas that bleed irregularly over their
// edges, dark pigment rims at colour borders, lightened glazes, white paper
// left in bright places, paper grain and granulation. Options "nass"
// (bleed, wetness) and "papier" (grain size, granulation).

#include "KmEffekt.h"

class NativAquarell : public KmEffekt {
public:
    // The frame's numbers: scale, the blur scale s4 and the sigmas of
    // "nass", "rand" and "form", and the output pass's `extra`.
    struct Plan {
        float s;
        float s4;
        float nassSigma;
        float randSigma;
        float formSigma;
        Vier ausgabe;
    };
    static Plan plan(int zielHoehe, int nass, int papier);

    NativAquarell();
    const Shadertext& shader() const override;

protected:
    bool bild(EffektSchritt& s) override;
};
