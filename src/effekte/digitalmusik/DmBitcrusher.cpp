/*
 * Works out one set of crush parameters per frame and draws the input through a single pass. The
 * beat advances `stufe`, which together with `staerke` selects an entry of `stufen`.
 */
#include "DmBitcrusher.h"

#include <algorithm>
#include <cmath>

#include "DmDurchgang.h"
#include "digitalmusik_shader.h"

DmBitcrusher::DmBitcrusher()
    : DmEffekt("Bitcrusher", {{"palette", {"RGB", "Game Boy", "CGA", "Graustufen"}},
                              {"staerke", {"Mittel", "Leicht", "Extrem"}},
                              {"takt", {"Stufen auf den Takt", "Fest"}}}) {}

const Shadertext& DmBitcrusher::shader() const {
    static const Shadertext t{&shader::digitalmusik::dmCrush};
    return t;
}

int* DmBitcrusher::optionsFeld(const std::string& k) {
    if (k == "palette") return &palette;
    if (k == "staerke") return &staerke;
    return nullptr;
}

void DmBitcrusher::option(const std::string& schluessel, const std::string& wert) {
    if (schluessel == "takt") {
        fest = wert == "Fest";
        return;
    }
    DmEffekt::option(schluessel, wert);
}

void DmBitcrusher::aktivieren() {
    takt.zuruecksetzen();
    stufe = 0;
}

Vier DmBitcrusher::schritt(float bass, double zeit, float hoehe) {
    // The follower is called first in the condition, so it is stepped in fixed mode too and the
    // block still swells with the beat.
    if (takt.schritt(bass, zeit) && !fest) stufe = (stufe + 1) % 4;
    const auto& st = stufen[static_cast<size_t>(std::clamp(staerke, 0, 2))][static_cast<size_t>(fest ? 1 : stufe)];
    // The table is meant for height 540: at 1080 a size of 6 becomes 12, or 16 with the envelope
    // at 1.
    const float block = (2.0f * takt.huelle + st[1]) * (hoehe / 540.0f);
    // The highest level index for the bit depth: 3 bits give 7.
    const float stufenzahl = std::exp2(st[0]) - 1.0f;
    return {stufenzahl, block, static_cast<float>(palette), 0.0f};
}

void DmBitcrusher::rendern(EffektSchritt& s) {
    const Vier extra = schritt(s.u.bass, static_cast<double>(s.u.zeit), static_cast<float>(s.ziel.hoehe()));
    dmZeichnen(s, "dmCrush", {&s.eingang}, nullptr, {}, extra);
}
