#pragma once
// "Bleistiftskizze": graphite (or coloured pencil) hatching in up to three
// layers by tone, strong contours, smudged graphite, paper grain and a
// silvery graphite sheen. Options "variante" (graphite, coloured pencil)
// and "strich" (line spacing, darkness).

#include "KmStrichEffekt.h"

class NativBleistiftskizze : public KmStrichEffekt {
public:
    static constexpr Vorbereitung kVorbereitung{2.0f, 0.8f, 1.6f, true};
    // The output pass's `extra`: (scale, line spacing, darkness, coloured-pencil flag).
    static Vier ausgabeWerte(int zielHoehe, int variante, int strich);

    NativBleistiftskizze();
    const Shadertext& shader() const override;

protected:
    bool bild(EffektSchritt& s) override;
};
