/*
 * Turns the output height and two option positions into blur widths and shader values, then draws
 * from two blurred copies of the picture and a noise texture. `plan` is static and keeps the
 * arithmetic apart from `bild`, which fetches the textures and draws.
 */
#include "NativPopArt.h"

#include "malerei_shader.h"

namespace {
constexpr std::array<float, 3> kKacheln{2.0f, 3.0f, 1.0f};  // tiles per side
}  // namespace

NativPopArt::Plan NativPopArt::plan(int zielHoehe, int raster, int farben) {
    const float s = massstab(zielHoehe);
    const float s5 = massstab5(s);
    const float n = zeile(kKacheln, raster);
    // Both blur widths grow with the tiles per side, because each tile shows the picture smaller:
    // n = 3 gives 3.6 and 7.2 times s5.
    return {s, 1.2f * s5 * n, 2.4f * s5 * n, Vier{s, n, static_cast<float>(farben), 0.0f}};
}

NativPopArt::NativPopArt()
    : KmEffekt("Pop-Art", {"raster", {"2x2", "3x3", "1x1"}}, {"farben", {"Mervik", "Neon", "Pastell"}}, 2) {}

const Shadertext& NativPopArt::shader() const {
    static const Shadertext t = NativKunstMalerei::mitAnalyse({&shader::malerei::kmPopArtAusgabe}, false);
    return t;
}

bool NativPopArt::bild(EffektSchritt& s) {
    const Plan p = plan(s.ziel.hoehe(), stufe("raster"), stufe("farben"));
    KmAnalyse& a = analyse();
    if (!a.vorbereiten(s, false)) return false;
    const Textur* fein = a.gauss(s, *a.halb(), "a", Texturformat::rgba16f, p.aSigma);
    const Textur* grob = a.gauss(s, *a.halb(), "b", Texturformat::rgba16f, p.bSigma);
    const Textur* kachel = a.rauschen(s);
    // One missing texture is enough to end the frame with false before anything is drawn.
    if (!fein || !grob || !kachel) return false;
    ausgabe(s, "kmPopArtAusgabe", {fein, grob, kachel}, p.ausgabe);
    return true;
}
