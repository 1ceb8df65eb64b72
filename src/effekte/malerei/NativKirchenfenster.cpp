/*
 * Draws the stained glass from two blurs of the reduced copy and the noise tile. plan ties both
 * sigmas to the cell size, and bild makes the textures and runs the output pass.
 */
#include "NativKirchenfenster.h"

#include "malerei_shader.h"

namespace {
constexpr std::array<float, 3> kZellen{46.0f, 30.0f, 72.0f};  // cell size in pixels at scale 1
}  // namespace

NativKirchenfenster::Plan NativKirchenfenster::plan(int zielHoehe, int zellen, int licht) {
    const float s = massstab(zielHoehe);
    const float z = zeile(kZellen, zellen);
    // Both blurs grow with the cells: at 1080 lines "Mittel" gives 0.12 * 46 = 5.52 and 13.8. The
    // cell size itself goes to the kernel unscaled, next to s.
    return {s, 0.12f * s * z, 0.3f * s * z, Vier{s, z, licht == 1 ? 1.0f : 0.0f, 0.0f}};
}

NativKirchenfenster::NativKirchenfenster()
    : KmEffekt("Kirchenfenster", {"zellen", {"Mittel", "Fein", "Grob"}}, {"licht", {"Tag", "Abend"}}, 2) {}

const Shadertext& NativKirchenfenster::shader() const {
    static const Shadertext t = NativKunstMalerei::mitAnalyse({&shader::malerei::kmKirchenfensterAusgabe}, false);
    return t;
}

bool NativKirchenfenster::bild(EffektSchritt& s) {
    const Plan p = plan(s.ziel.hoehe(), stufe("zellen"), stufe("licht"));
    KmAnalyse& a = analyse();
    if (!a.vorbereiten(s, false)) return false;
    const Textur* farbe = a.gauss(s, *a.halb(), "farbe", Texturformat::bgra8, p.farbeSigma);
    const Textur* schein = a.gauss(s, *a.halb(), "schein", Texturformat::bgra8, p.scheinSigma);
    const Textur* kachel = a.rauschen(s);
    if (!farbe || !schein || !kachel) return false;
    ausgabe(s, "kmKirchenfensterAusgabe", {farbe, schein, kachel}, p.ausgabe);
    return true;
}
