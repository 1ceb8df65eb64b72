#pragma once
// "Bitcrusher": fewer colour levels with 4 x 4 ordered dithering over blocks
// of pixels (one sample per block), in one of four palettes; each beat moves
// to the next of four steps of depth and block size, and the block swells by
// up to two pixels with the beat envelope. Black and white stay black and
// white in every palette but "Game Boy".

#include <array>

#include "DmEffekt.h"
#include "DmTakt.h"

class DmBitcrusher : public DmEffekt {
public:
    DmBitcrusher();
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;
    void aktivieren() override;
    // "takt" sets `fest` to whether the value is exactly "Fest".
    void option(const std::string& schluessel, const std::string& wert) override;

    // (bits per channel, block size in pixels at a picture height of 540)
    // per strength ("Mittel", "Leicht", "Extrem") and step.
    static constexpr std::array<std::array<std::array<float, 2>, 4>, 3> stufen{{
        {{{3, 6}, {2, 7}, {3, 9}, {2, 6}}},
        {{{4, 3}, {4, 4}, {5, 3}, {3, 3}}},
        {{{2, 10}, {1, 12}, {2, 14}, {1, 9}}},
    }};

    // One frame for a target `hoehe` pixels high; the pass's extra (levels, block size, palette, 0).
    Vier schritt(float bass, double zeit, float hoehe);

    int palette = 0;  // "RGB", "Game Boy", "CGA", "Graustufen"
    int staerke = 0;  // "Mittel", "Leicht", "Extrem"
    bool fest = false;
    DmTakt takt;
    int stufe = 0;

protected:
    int* optionsFeld(const std::string& schluessel) override;
};
