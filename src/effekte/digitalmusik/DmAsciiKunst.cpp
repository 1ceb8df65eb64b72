/*
 * Renders the frame as characters in three passes: cell colours, then a tone per cell, then glyphs
 * drawn from the atlas. Each frame first advances the beat follower and fits the grid to the
 * target, remaking both cell textures when its size changes. The shaders get the glyphs through an
 * ordering by ink, so a tone can be mapped to a character.
 */
#include "DmAsciiKunst.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "Gpuprotokoll.h"
#include "digitalmusik_shader.h"

const std::string DmAsciiKunst::zeichensatz = " .,:;-~=+*oxO#%@";

DmAsciiKunst::DmAsciiKunst()
    : DmEffekt("ASCII-Kunst", {{"farbe", {"Farbig", "Terminal-Grün", "Weiß", "Bernstein"}},
                               {"zeichen", {"Mittel", "Fein", "Grob"}}}) {}

const Shadertext& DmAsciiKunst::shader() const {
    static const Shadertext t{&shader::digitalmusik::dmAsciiZellen, &shader::digitalmusik::dmAsciiTon,
                              &shader::digitalmusik::dmAscii};
    return t;
}

int* DmAsciiKunst::optionsFeld(const std::string& k) {
    if (k == "farbe") return &farbe;
    if (k == "zeichen") return &groesse;
    return nullptr;
}

// An empty texture fails the size check in rendern, so the next frame builds both textures for the
// new grid.
void DmAsciiKunst::option(const std::string& schluessel, const std::string& wert) {
    DmEffekt::option(schluessel, wert);
    if (schluessel == "zeichen") zellen = Textur();
}

void DmAsciiKunst::aktivieren() { takt.zuruecksetzen(); }

// The row count is fixed and the columns follow from it. For 1920 x 1080 with 60 rows a cell is 18
// high and 10.8 wide, giving 178 columns; rounding up lets the last one overhang rather than leave
// a gap.
DmAsciiKunst::Raster DmAsciiKunst::raster(int breite, int hoehe, int groesse) {
    Raster r;
    r.zeilen = groesse == 1 ? 90 : (groesse == 2 ? 40 : 60);
    r.zellH = static_cast<float>(hoehe) / static_cast<float>(r.zeilen);
    r.zellB = 0.6f * r.zellH;
    r.spalten = static_cast<int>(std::ceil(static_cast<float>(breite) / r.zellB));
    return r;
}

// Coverages 0.5, 0.1, 0.3 give 1, 2, 0. The indices are returned as floats because they go to the
// shader as float data.
std::vector<float> DmAsciiKunst::ordnen(const std::vector<float>& deckung) {
    std::vector<int> i(deckung.size());
    std::iota(i.begin(), i.end(), 0);
    std::stable_sort(i.begin(), i.end(), [&](int a, int b) { return deckung[a] < deckung[b]; });
    return std::vector<float>(i.begin(), i.end());
}

void DmAsciiKunst::rendern(EffektSchritt& s) {
    takt.schritt(s.u.bass, static_cast<double>(s.u.zeit));
    const auto a = DmGlyphen::atlas(zeichensatz, kZellB, kZellH);
    // Sorted once, from the first atlas that arrives, since character set and cell size are
    // constant.
    if (a && reihenfolge.empty()) reihenfolge = ordnen(a->deckung);
    const Raster r = raster(s.ziel.breite(), s.ziel.hoehe(), groesse);
    if (!zellen.passt(r.spalten, r.zeilen)) {
        zellen = Textur::erzeugen({Texturformat::rgba16f, r.spalten, r.zeilen});
        ton = Textur::erzeugen({Texturformat::rgba16f, r.spalten, r.zeilen});
        // The textures stand or fall together: dropping zellen makes the one check below enough
        // and has the next frame try again.
        if (!ton) zellen = Textur();
    }
    const Textur* atlas = atlas_.hol(a);
    if (!zellen || !atlas) {
        // Logged once per effect object, not on every failing frame.
        if (!gemeldet_) Gpuprotokoll::schreibe("ASCII-Kunst: the cell textures or the glyph atlas cannot be made");
        gemeldet_ = true;
        s.durchreichen();
        return;
    }
    const Vier extra{r.zellB, r.zellH, takt.huelle, static_cast<float>(farbe)};
    dmRechnen(s, "dmAsciiZellen", {&s.eingang, &zellen}, {}, r.spalten, r.zeilen, extra);
    dmRechnen(s, "dmAsciiTon", {&zellen, &ton}, {}, r.spalten, r.zeilen);
    dmZeichnen(s, "dmAscii", {atlas, &ton}, &daten_, reihenfolge, extra);
}
