#include "NativVHSKopierkassette.h"

#include "EffektSchritt.h"
#include "NativVHSEchtKopierkassette.h"
#include "vhs_shader.h"

namespace {
// Lines a thread of nvhsKK_haupt makes (its nvhsKK_je).
constexpr int kKopierkassetteJe = 8;
}  // namespace

NativVHSKopierkassette::NativVHSKopierkassette()
    : NativVHSEffekt("VHS Kopierkassette", std::make_unique<NativVHSEchtKopierkassette>()) {}

const Shadertext& NativVHSKopierkassette::shader() const {
    static const Shadertext t = vhsShadertext({&shader::vhs::nvhsKK_haupt, &shader::vhs::nvhsKK_ende});
    return t;
}

std::vector<Vier> NativVHSKopierkassette::saetze(long long tick, int w, int h, bool hatVorher, float saat) {
    const int gs = w < 120 ? 1 : w / 120;
    const int sh = w < 45 ? 1 : w / 45;
    const int z = h < 24 ? 2 : h / 6;
    const int y0 = tick % 27 <= 3 ? std::max(0, h - z) : -1;
    return {Vier{hatVorher ? 1.0f : 0.0f, float(gs), float(y0), float(sh)}, Vier{float(tick & 0xFFFFFF), saat, 0, 0}};
}

void NativVHSKopierkassette::original(EffektSchritt& s) {
    Textur* band = signal.rechnen(s, tick, 1.8f);
    if (!band) return s.durchreichen();
    const int w = band->breite(), h = band->hoehe();
    const int kw = kleinBreite(w);
    Textur* klein = speicher.textur("klein", kw, h);
    Textur* a = speicher.textur("A", w, h);
    Textur* b = speicher.textur("B", w, h);
    Textur* aus = speicher.textur("aus", w, h);
    if (!klein || !a || !b || !aus) return s.durchreichen();
    if (groesse != std::pair{w, h}) {
        hatVorher = false;
        groesse = {w, h};
    }
    Textur* vorher = wechsel ? b : a;
    Textur* aktuell = wechsel ? a : b;
    vhsRechnen(s, "nvhs_flaeche", {band, klein}, {}, kw, h, Vier{0, 0, 0, 0});
    const std::vector<Vier> satz = saetze(tick, w, h, hatVorher, signal.saat);
    const Puffer p = vhsPuffer(satz);
    // One pass makes both the softened frame and the result, kKopierkassetteJe
    // lines a thread; the torn zone reads other columns of the softened frame,
    // so a second pass redraws it once the first has finished.
    vhsRechnen(s, "nvhsKK_haupt", {klein, vorher, aktuell, aus}, {&p}, w,
               (h + kKopierkassetteJe - 1) / kKopierkassetteJe);
    const int riss = static_cast<int>(satz[0][2]);
    if (riss >= 0) vhsRechnen(s, "nvhsKK_ende", {aktuell, aus}, {&p}, w, h - riss);
    hatVorher = true;
    wechsel = !wechsel;
    // Every pixel of "aus" is written whole by nvhsKK_haupt (opaque).
    vhsAusgeben(s, *aus, true);
}
