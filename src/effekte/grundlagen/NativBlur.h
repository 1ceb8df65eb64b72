#pragma once
// "Blur": a separable 15-tap Gaussian (sigma 2.6), horizontal then vertical.

#include "NativerEffekt.h"
#include "Textur.h"

class NativBlur : public EinfacherEffekt {
public:
    NativBlur() : EinfacherEffekt("Blur", "Grundlagen") {}
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;

private:
    Textur mitte_;  // the horizontally blurred picture
};
