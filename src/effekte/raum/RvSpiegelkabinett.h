#pragma once
// "Spiegelkabinett": fairground mirrors side by side, each bent, stretched
// and waving in its own way, behind glass and in dark frames.

#include "RvEffekt.h"

class RvSpiegelkabinett : public RvEffekt {
public:
    RvSpiegelkabinett() : RvEffekt("Spiegelkabinett") {}
    const Shadertext& shader() const override;
    std::vector<Vier> parameter(float t, float g, float breite, float hoehe) const override;

protected:
    const EffektOptionen& optionsliste() const override;
};
