#pragma once
// "Zeitreise-Tunnel": the picture on the walls of a round, square or
// hexagonal tunnel flying inwards, with time-travel light streaks and a
// glowing core.

#include "RvEffekt.h"

class RvTunnel : public RvEffekt {
public:
    RvTunnel() : RvEffekt("Zeitreise-Tunnel") {}
    const Shadertext& shader() const override;
    std::vector<Vier> parameter(float t, float g, float breite, float hoehe) const override;

protected:
    const EffektOptionen& optionsliste() const override;
};
