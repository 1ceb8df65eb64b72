#pragma once
// "Kaleidoskop": the picture folded into n mirrored segments around the
// centre, turning slowly and drifting a little; the bass zooms in.

#include "RvEffekt.h"

class RvKaleidoskop : public RvEffekt {
public:
    RvKaleidoskop() : RvEffekt("Kaleidoskop") {}
    const Shadertext& shader() const override;
    std::vector<Vier> parameter(float t, float g, float breite, float hoehe) const override;

protected:
    const EffektOptionen& optionsliste() const override;
};
