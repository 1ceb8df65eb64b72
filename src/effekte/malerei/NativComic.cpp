/*
 * Draws the comic look from one flattened picture and two blurs of the reduced copy. bild asks
 * plan for the sigmas and shader values, makes the three textures and passes them to the output
 * kernel.
 */
#include "NativComic.h"

#include "malerei_shader.h"

namespace {
constexpr std::array<float, 3> kRaster{9.0f, 6.0f, 13.0f};  // dot pitch in pixels at scale 1
}  // namespace

NativComic::Plan NativComic::plan(int zielHoehe, int variante, int raster) {
    const float s = massstab(zielHoehe);
    const float s5 = massstab5(s);
    // At 1080 lines "Manga" with "Grob" gives sigmas 0.7 and 1.4 and the values (1, 13, 1, 0).
    return {s, 0.7f * s5, 1.4f * s5, Vier{s, zeile(kRaster, raster), variante == 1 ? 1.0f : 0.0f, 0.0f}};
}

NativComic::NativComic()
    : KmEffekt("Comic", {"variante", {"Farbe", "Manga"}}, {"raster", {"Mittel", "Fein", "Grob"}}, 2) {}

const Shadertext& NativComic::shader() const {
    static const Shadertext t = NativKunstMalerei::mitAnalyse({&shader::malerei::kmComicAusgabe}, false);
    return t;
}

bool NativComic::bild(EffektSchritt& s) {
    const Plan p = plan(s.ziel.hoehe(), stufe("variante"), stufe("raster"));
    KmAnalyse& a = analyse();
    if (!a.vorbereiten(s, false)) return false;
    const Textur* flach = a.bilateral(s, "flach", 3, 0.09f);
    // Half floats keep small differences between the two blur levels that 8-bit steps would round
    // away.
    const Textur* fein = a.gauss(s, *a.halb(), "a", Texturformat::rgba16f, p.aSigma);
    const Textur* grob = a.gauss(s, *a.halb(), "b", Texturformat::rgba16f, p.bSigma);
    if (!flach || !fein || !grob) return false;
    ausgabe(s, "kmComicAusgabe", {flach, fein, grob}, p.ausgabe);
    return true;
}
