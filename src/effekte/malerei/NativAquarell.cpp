/*
 * Builds a watercolour from one flattened picture and three blurs of it. plan turns target height
 * and option positions into sigmas and shader values; bild then makes "flach", derives "nass" and
 * "rand" from it and "form" from "nass", and draws the output pass.
 */
#include "NativAquarell.h"

#include <algorithm>

#include "malerei_shader.h"

namespace {
struct Nass {
    float blutung;   // bleed blur factor
    float naesse;    // wetness
};
// Rows follow the order of the texts in the constructor, so the first row is the default,
// "Mittel".
constexpr std::array<Nass, 3> kNass{{{6.0f, 0.5f}, {3.5f, 0.15f}, {8.0f, 0.9f}}};
struct Papier {
    float korn;         // grain size in pixels at scale 1
    float granulation;
};
constexpr std::array<Papier, 2> kPapier{{{12.0f, 1.0f}, {5.0f, 0.6f}}};
}  // namespace

NativAquarell::Plan NativAquarell::plan(int zielHoehe, int nass, int papier) {
    const float s = massstab(zielHoehe);
    // This effect has its own floor of 0.4: at 360 lines s is 0.33, and "Nass" gives a sigma of 8
    // * 0.4 = 3.2.
    const float s4 = std::max(0.4f, s);
    const Nass& n = zeile(kNass, nass);
    const Papier& p = zeile(kPapier, papier);
    return {s, s4, n.blutung * s4, 3.0f * s4, 7.0f * s4, Vier{s, n.naesse, p.korn, p.granulation}};
}

NativAquarell::NativAquarell()
    : KmEffekt("Aquarell", {"nass", {"Mittel", "Trocken", "Nass"}}, {"papier", {"Grob", "Fein"}}, 2) {}

const Shadertext& NativAquarell::shader() const {
    static const Shadertext t = NativKunstMalerei::mitAnalyse({&shader::malerei::kmAquarellAusgabe}, false);
    return t;
}

bool NativAquarell::bild(EffektSchritt& s) {
    const Plan p = plan(s.ziel.hoehe(), stufe("nass"), stufe("papier"));
    KmAnalyse& a = analyse();
    if (!a.vorbereiten(s, false)) return false;
    const Textur* flach = a.bilateral(s, "flach", 3, 0.1f);
    // Both following blurs dereference flach, so it is checked before them.
    if (!flach) return false;
    const Textur* nass = a.gauss(s, *flach, "nass", Texturformat::bgra8, p.nassSigma);
    const Textur* rand = a.gauss(s, *flach, "rand", Texturformat::bgra8, p.randSigma);
    const Textur* form = nass ? a.gauss(s, *nass, "form", Texturformat::bgra8, p.formSigma) : nullptr;
    const Textur* kachel = a.rauschen(s);
    if (!nass || !rand || !form || !kachel) return false;
    ausgabe(s, "kmAquarellAusgabe", {flach, nass, kachel, rand, form}, p.ausgabe);
    return true;
}
