#pragma once
// "Pastell": simplified colour smeared along the structure, chalk strokes
// that catch on the tooth of tinted paper. Options "papier" (paper tone)
// and "strich" (stroke width).

#include "KmEffekt.h"

class NativPastell : public KmEffekt {
public:
    struct Plan {
        float s;
        float tensorSigma;
        float weichSigma;
        Vier ausgabe;   // (scale, stroke width, paper index, 0)
    };
    static Plan plan(int zielHoehe, int papier, int strich);

    NativPastell();
    const Shadertext& shader() const override;

protected:
    bool bild(EffektSchritt& s) override;
};
