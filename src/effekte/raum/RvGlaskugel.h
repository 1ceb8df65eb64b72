#pragma once
// "Glaskugel": a refracting glass sphere floating over the picture, with
// colour fringes, a reflection of the surroundings, a highlight and a soft
// shadow on the (blurred) background.

#include "RvEffekt.h"

class RvGlaskugel : public RvEffekt {
public:
    RvGlaskugel() : RvEffekt("Glaskugel") {}
    const Shadertext& shader() const override;
    std::vector<Vier> parameter(float t, float g, float breite, float hoehe) const override;

protected:
    const EffektOptionen& optionsliste() const override;
};
