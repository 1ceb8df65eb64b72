#pragma once
// "Fischauge": the picture, taken as a pinhole camera image, re-projected
// through an equidistant, stereographic, equal-area or orthographic fisheye,
// in a black image circle or filling the frame; the field of view breathes
// and widens with the bass.

#include "RvEffekt.h"

class RvFischauge : public RvEffekt {
public:
    RvFischauge() : RvEffekt("Fischauge") {}
    const Shadertext& shader() const override;
    std::vector<Vier> parameter(float t, float g, float breite, float hoehe) const override;

protected:
    const EffektOptionen& optionsliste() const override;
};
