/*
 * Draws pastel strokes from the structure tensor, a flattened picture, a softer blur of it and the
 * noise tile. bild takes the sigmas from plan, makes these textures in turn and runs the output
 * pass.
 */
#include "NativPastell.h"

#include "malerei_shader.h"

namespace {
constexpr std::array<float, 3> kStrichBreite{22.0f, 14.0f, 32.0f};  // pixels at scale 1
}  // namespace

NativPastell::Plan NativPastell::plan(int zielHoehe, int papier, int strich) {
    const float s = massstab(zielHoehe);
    const float s5 = massstab5(s);
    // The paper goes over as its list position: at 1080 lines "Dunkel" with "Breit" gives (1, 32,
    // 2, 0).
    return {s, 2.5f * s5, 5.0f * s5, Vier{s, zeile(kStrichBreite, strich), static_cast<float>(papier), 0.0f}};
}

NativPastell::NativPastell()
    : KmEffekt("Pastell", {"papier", {"Sand", "Grau", "Dunkel"}}, {"strich", {"Mittel", "Fein", "Breit"}}, 2) {}

const Shadertext& NativPastell::shader() const {
    static const Shadertext t = NativKunstMalerei::mitAnalyse({&shader::malerei::kmPastellAusgabe}, true);
    return t;
}

bool NativPastell::bild(EffektSchritt& s) {
    const Plan p = plan(s.ziel.hoehe(), stufe("papier"), stufe("strich"));
    KmAnalyse& a = analyse();
    if (!a.vorbereiten(s, true)) return false;
    const Textur* tensor = a.struktur(s, p.tensorSigma);
    const Textur* flach = a.bilateral(s, "flach", 3, 0.15f);
    const Textur* weich = flach ? a.gauss(s, *flach, "weich", Texturformat::bgra8, p.weichSigma) : nullptr;
    const Textur* kachel = a.rauschen(s);
    // flach needs no test of its own, since weich is null whenever flach is.
    if (!tensor || !weich || !kachel) return false;
    ausgabe(s, "kmPastellAusgabe", {flach, tensor, kachel, weich}, p.ausgabe);
    return true;
}
