#pragma once
// "Wirbel": the picture turned around the centre within a radius (swirl),
// or pulled down a whirlpool ("Strudel"); beyond the radius it is unchanged.

#include "RvEffekt.h"

class RvWirbel : public RvEffekt {
public:
    RvWirbel() : RvEffekt("Wirbel") {}
    const Shadertext& shader() const override;
    std::vector<Vier> parameter(float t, float g, float breite, float hoehe) const override;

protected:
    const EffektOptionen& optionsliste() const override;
};
