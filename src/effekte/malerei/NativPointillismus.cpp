/*
 * Draws the dabs from one blur of the reduced copy and the noise tile, with plan deriving the
 * sigma from scale and dab spacing.
 */
#include "NativPointillismus.h"

#include "malerei_shader.h"

namespace {
constexpr std::array<float, 3> kAbstand{13.0f, 9.0f, 19.0f};  // dab spacing in pixels at scale 1
}  // namespace

NativPointillismus::Plan NativPointillismus::plan(int zielHoehe, int punkte, int mischung) {
    const float s = massstab(zielHoehe);
    const float t = zeile(kAbstand, punkte);
    // Wider spacing blurs more: at 1080 lines "Mittel" gives 0.15 * 13 = 1.95. The flag is set at
    // position 0, so "Komplementär" is on by default and "Rein" turns it off.
    return {s, 0.15f * s * t, Vier{s, t, mischung == 0 ? 1.0f : 0.0f, 0.0f}};
}

NativPointillismus::NativPointillismus()
    : KmEffekt("Pointillismus", {"punkte", {"Mittel", "Fein", "Grob"}}, {"mischung", {"Komplementär", "Rein"}}, 2) {}

const Shadertext& NativPointillismus::shader() const {
    static const Shadertext t = NativKunstMalerei::mitAnalyse({&shader::malerei::kmPunkteAusgabe}, false);
    return t;
}

bool NativPointillismus::bild(EffektSchritt& s) {
    const Plan p = plan(s.ziel.hoehe(), stufe("punkte"), stufe("mischung"));
    KmAnalyse& a = analyse();
    if (!a.vorbereiten(s, false)) return false;
    const Textur* bild = a.gauss(s, *a.halb(), "bild", Texturformat::bgra8, p.bildSigma);
    const Textur* kachel = a.rauschen(s);
    if (!bild || !kachel) return false;
    ausgabe(s, "kmPunkteAusgabe", {bild, kachel}, p.ausgabe);
    return true;
}
