#pragma once
// "Pointillismus": two offset layers of slightly oblong, slanted dabs on
// canvas, each dab one colour taken at its centre, some turned to
// neighbouring or complementary hues while keeping the brightness. Options
// "punkte" (dab spacing) and "mischung" (complementary dabs or none).

#include "KmEffekt.h"

class NativPointillismus : public KmEffekt {
public:
    struct Plan {
        float s;
        float bildSigma;
        Vier ausgabe;   // (scale, dab spacing, complementary flag, 0)
    };
    static Plan plan(int zielHoehe, int punkte, int mischung);

    NativPointillismus();
    const Shadertext& shader() const override;

protected:
    bool bild(EffektSchritt& s) override;
};
