#pragma once
// "Holzschnitt": a relief print whose carved grooves widen with brightness,
// contours left standing as ridges, wood grain or mottled linoleum, in
// black, red or blue ink. Options "variante" (woodcut, linocut) and "farbe"
// (ink).

#include "KmStrichEffekt.h"

class NativHolzschnitt : public KmStrichEffekt {
public:
    static constexpr Vorbereitung kVorbereitung{3.0f, 1.0f, 2.2f, false};
    // The output pass's `extra`: (scale, linoleum flag, ink index, 0).
    static Vier ausgabeWerte(int zielHoehe, int variante, int farbe);

    NativHolzschnitt();
    const Shadertext& shader() const override;

protected:
    bool bild(EffektSchritt& s) override;
};
