#pragma once
// "Optik Anamorphe Streifen": long horizontal flare streaks drawn from the
// highlights, coloured like an anamorphic lens coating, with a short white
// core. Not time- or sound-dependent.

#include "NativFOBasis.h"
#include "NativFOTexturen.h"

class NativFOAnamorph : public NativFOBasis {
public:
    std::string name() const override { return "Optik Anamorphe Streifen"; }
    const Shadertext& shader() const override;
    EffektOptionen optionen() const override;
    void rendern(EffektSchritt& s) override;

private:
    NativFOTexturen tex_;  // "hell", "glatt", "streifen": half width, quarter height
};
