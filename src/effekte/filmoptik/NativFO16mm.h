#pragma once
// "Film 16-mm-Korn": a 16-mm print of the chosen stock: halation, print
// curve, grain renewed every frame, light dust and a slight gate weave.

#include "NativFOBasis.h"
#include "NativFOTexturen.h"

class NativFO16mm : public NativFOBasis {
public:
    std::string name() const override { return "Film 16-mm-Korn"; }
    const Shadertext& shader() const override;
    EffektOptionen optionen() const override;
    void rendern(EffektSchritt& s) override;

private:
    NativFOTexturen tex_;  // "halo1", "halo2"
};
