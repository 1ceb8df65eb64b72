#pragma once
// "Little Planet": the picture rolled up into a small planet (its bottom row
// at the centre) or a tunnel, by a stereographic projection, turning slowly.

#include "RvEffekt.h"

class RvLittlePlanet : public RvEffekt {
public:
    RvLittlePlanet() : RvEffekt("Little Planet") {}
    const Shadertext& shader() const override;
    std::vector<Vier> parameter(float t, float g, float breite, float hoehe) const override;

protected:
    const EffektOptionen& optionsliste() const override;
};
