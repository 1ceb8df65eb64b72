/*
 * Steps the rain on the CPU, uploads its records and lets two GPU passes turn the frame into
 * glyphs: gmmHelligkeit fills a texture with one texel per grid cell, then gmmBild draws from it,
 * the glyph atlas and the records. Grid storage is remade when the frame yields another grid.
 */
#include "NativMatrixCode.h"

#include <algorithm>

#include "EffektSchritt.h"
#include "Gemischt.h"
#include "GmDurchgang.h"
#include "gemischt_shader.h"

const Shadertext& NativMatrixCode::shader() const {
    static const Shadertext t{&shader::gemischt::gmmHelligkeit, &shader::gemischt::gmmBild};
    return t;
}

void NativMatrixCode::rendern(EffektSchritt& s) {
    const auto [zeilen, spalten] = GmmRegen::form(s.ziel.breite(), s.ziel.hoehe());
    if (regen_.aktuelleForm() != std::pair{zeilen, spalten} || !helligkeit_) {
        regen_.neu(zeilen, spalten, zufall_);
        zellen_.assign(static_cast<size_t>(zeilen) * static_cast<size_t>(spalten), Vier{});
        helligkeit_ = Textur::erzeugen({Texturformat::r32f, spalten, zeilen});
        const size_t bytes = std::max<size_t>(16, zellen_.size() * sizeof(Vier));
        for (Puffer& p : zellPuffer_) p = Puffer::erzeugen(bytes);
    }
    if (!atlas_) {
        atlas_ = Textur::erzeugen({Texturformat::r8, NativGemischt::kAtlasBreite, NativGemischt::kAtlasHoehe});
        // A failed upload drops the texture again, so this frame takes the no-storage path and the
        // next one retries.
        if (atlas_ && !atlas_.rohHochladen(NativGemischt::glyphenAtlas())) atlas_ = Textur();
    }
    const bool puffer = std::all_of(zellPuffer_.begin(), zellPuffer_.end(), [](const Puffer& p) { return bool(p); });
    if (!atlas_ || !helligkeit_ || !puffer) {
        gmOhneSpeicher(s, name(), gemeldet_);
        return;
    }

    regen_.schritt(zufall_, zellen_);
    // The index moves before the write, so the buffers are used in the order 1, 2, 0, 1.
    pufferIndex_ = (pufferIndex_ + 1) % 3;
    Puffer& aktuell = zellPuffer_[static_cast<size_t>(pufferIndex_)];
    aktuell.schreiben(zellen_.data(), zellen_.size() * sizeof(Vier));

    s.rechnen("gmmHelligkeit", {&s.eingang, &helligkeit_}, {}, spalten, zeilen);
    gmZeichnen(s, "gmmBild", nullptr, {&atlas_, &helligkeit_}, {&aktuell});
}
