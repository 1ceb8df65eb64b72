#pragma once
// "Kreide auf Tafel": chalk strokes, smeared chalk areas and contour lines
// on a green or black board with wiping marks. Options "tafel" (board
// colour) and "kreide" (white or coloured chalk).

#include "KmStrichEffekt.h"

class NativKreideTafel : public KmStrichEffekt {
public:
    static constexpr Vorbereitung kVorbereitung{2.5f, 0.9f, 2.0f, true};
    // The output pass's `extra`: (scale, black-board flag, coloured-chalk flag, 0).
    static Vier ausgabeWerte(int zielHoehe, int tafel, int kreide);

    NativKreideTafel();
    const Shadertext& shader() const override;

protected:
    bool bild(EffektSchritt& s) override;
};
