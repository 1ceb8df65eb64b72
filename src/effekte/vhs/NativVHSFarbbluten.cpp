/*
 * Bleeds colour with the help of the previous frame's chroma. The signal pass gives the tape band,
 * a copy kw wide is made from it, and the main pass writes the new chroma and the picture. Two
 * chroma textures swap roles each frame, so the one just written is read next time.
 */
#include "NativVHSFarbbluten.h"

#include "EffektSchritt.h"
#include "NativVHSEchtFarbbluten.h"
#include "vhs_shader.h"

NativVHSFarbbluten::NativVHSFarbbluten()
    : NativVHSEffekt("VHS Farbbluten", std::make_unique<NativVHSEchtFarbbluten>()) {}

const Shadertext& NativVHSFarbbluten::shader() const {
    static const Shadertext t = vhsShadertext({&shader::vhs::nvhsFB_haupt});
    return t;
}

std::vector<Vier> NativVHSFarbbluten::saetze(long long tick, int w, int h, bool hatAlt) {
    const int rs = std::max(1, w / 100), bs = std::max(1, w / 65);
    // Three frames in 19 have a band, and -1 means none: tick 19 with h = 576 puts it at 323.
    const int bandY = tick % 19 <= 2 ? static_cast<int>((17 * tick) % h) : -1;
    const int bandH = h < 20 ? 1 : h / 20;
    return {Vier{float(rs), float(bs), hatAlt ? 1.0f : 0.0f, float(bandY)}, Vier{float(bandH), 0, 0, 0}};
}

void NativVHSFarbbluten::original(EffektSchritt& s) {
    Textur* band = signal.rechnen(s, tick, 0.9f);
    if (!band) return s.durchreichen();
    const int w = band->breite(), h = band->hoehe();
    const int kw = kleinBreite(w);
    Textur* klein = speicher.textur("klein", kw, h);
    Textur* a = speicher.textur("chromaA", w, h);
    Textur* b = speicher.textur("chromaB", w, h);
    Textur* aus = speicher.textur("aus", w, h);
    if (!klein || !a || !b || !aus) return s.durchreichen();
    if (groesse != std::pair{w, h}) {
        // After a size change the stored chroma no longer fits, so the main pass is told that
        // there is none.
        hatAlt = false;
        groesse = {w, h};
    }
    Textur* alt = wechsel ? b : a;
    Textur* neu = wechsel ? a : b;
    vhsRechnen(s, "nvhs_flaeche", {band, klein}, {}, kw, h, Vier{1, 0, 0, 0});
    const Puffer p = vhsPuffer(saetze(tick, w, h, hatAlt));
    vhsRechnen(s, "nvhsFB_haupt", {band, klein, alt, neu, aus}, {&p}, w, h);
    hatAlt = true;
    wechsel = !wechsel;
    vhsAusgeben(s, *aus);
}
