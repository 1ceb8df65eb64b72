#pragma once
// "Kirchenfenster": Voronoi cells of saturated glass with streaks and
// bubbles, lit from above, separated by curved lead cames with a highlight,
// and a coloured glow. Options "zellen" (cell size) and "licht" (day or
// evening light).

#include "KmEffekt.h"

class NativKirchenfenster : public KmEffekt {
public:
    struct Plan {
        float s;
        float farbeSigma;
        float scheinSigma;
        Vier ausgabe;   // (scale, cell size, evening flag, 0)
    };
    static Plan plan(int zielHoehe, int zellen, int licht);

    NativKirchenfenster();
    const Shadertext& shader() const override;

protected:
    bool bild(EffektSchritt& s) override;
};
