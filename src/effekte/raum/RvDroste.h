#pragma once
// "Kavren-Droste" (shown as "Endlos-Spirale"): the picture repeating inside
// itself along spiral arms, zooming endlessly, with thin frame lines. It does
// not follow the bass.

#include "RvEffekt.h"

class RvDroste : public RvEffekt {
public:
    RvDroste() : RvEffekt("Kavren-Droste") {}
    const Shadertext& shader() const override;
    std::vector<Vier> parameter(float t, float g, float breite, float hoehe) const override;

protected:
    const EffektOptionen& optionsliste() const override;
};
