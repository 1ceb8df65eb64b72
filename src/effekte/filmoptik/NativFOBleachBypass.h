#pragma once
// "Film Bleach-Bypass": a print that keeps its silver image: desaturated,
// contrasty, steady (no weave) and without dust.

#include "NativFOBasis.h"
#include "NativFOTexturen.h"

class NativFOBleachBypass : public NativFOBasis {
public:
    std::string name() const override { return "Film Bleach-Bypass"; }
    const Shadertext& shader() const override;
    EffektOptionen optionen() const override;
    void rendern(EffektSchritt& s) override;

    // The print contrast for kind "Positiv" / "Negativ" and silver factor e.
    static float kontrast(bool negativ, float e) { return negativ ? 1.3f + 0.35f * e : 1.2f; }

private:
    NativFOTexturen tex_;  // "halo1", "halo2"
};
