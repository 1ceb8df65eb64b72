/*
 * Moves one head per column and derives a record for each cell from its distance to that head. neu
 * sizes the grid and draws the start values; until then schritt yields an empty list. Within a
 * frame the heads move before the cells are written.
 */
#include "GmmRegen.h"

#include <algorithm>

#include "Gemischt.h"

std::pair<int, int> GmmRegen::form(int b, int h) {
    // Partial cells at the edges are dropped: 1920 x 1080 gives 77 rows and 192 columns.
    return {std::max(1, h / kZelleH), std::max(1, b / kZelleB)};
}

void GmmRegen::neu(int zeilen, int spalten, GmZufall& z) {
    zeilen_ = zeilen;
    spalten_ = spalten;
    glyphe_.resize(static_cast<size_t>(zeilen) * static_cast<size_t>(spalten));
    for (int32_t& g : glyphe_) g = z.ganz(0, NativGemischt::kGlyphen - 1);
    koepfe_.resize(static_cast<size_t>(spalten));
    tempo_.resize(koepfe_.size());
    spur_.resize(koepfe_.size());
    const float r = static_cast<float>(zeilen);
    for (size_t i = 0; i < koepfe_.size(); ++i) {
        koepfe_[i] = z.zwischen(-r, r);
        tempo_[i] = z.zwischen(0.3f, 1.2f);
        spur_[i] = z.zwischen(6.0f, 20.0f);
    }
}

void GmmRegen::schritt(GmZufall& z, std::vector<Vier>& zellen) {
    const float zeilen = static_cast<float>(zeilen_);
    for (size_t i = 0; i < koepfe_.size(); ++i) {
        koepfe_[i] += tempo_[i];
        if (koepfe_[i] - spur_[i] > zeilen) {
            // The whole trail has left the picture: start again above the top.
            koepfe_[i] = z.zwischen(-20.0f, 0.0f);
            // The trail length is not redrawn; a column keeps the one from neu.
            tempo_[i] = z.zwischen(0.3f, 1.2f);
        }
    }
    zellen.resize(glyphe_.size());
    size_t k = 0;
    for (int t = 0; t < zeilen_; ++t)
        for (int j = 0; j < spalten_; ++j, ++k) {
            const float diff = koepfe_[static_cast<size_t>(j)] - static_cast<float>(t);
            float regen = 0.0f;
            bool kopf = false;
            if (diff >= 0.0f) {
                // With the head at 10.5 and a trail of 10, row 8 gets 0.75. Row 10, less than one
                // row behind, gets 0.95 and is the head.
                regen = std::clamp(1.0f - diff / spur_[static_cast<size_t>(j)], 0.0f, 1.0f);
                kopf = diff < 1.0f;
            }
            if (z.einheit() < 0.03) glyphe_[k] = z.ganz(0, NativGemischt::kGlyphen - 1);
            // The head glyph changes every frame.
            if (kopf) glyphe_[k] = z.ganz(0, NativGemischt::kGlyphen - 1);
            zellen[k] = Vier{static_cast<float>(glyphe_[k]), regen, kopf ? 1.0f : 0.0f, 0.0f};
        }
}
