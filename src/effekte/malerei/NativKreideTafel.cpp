/*
 * Supplies the chalk style's shader values; the base class's zeichnen runs the passes.
 */
#include "NativKreideTafel.h"

#include "malerei_shader.h"

Vier NativKreideTafel::ausgabeWerte(int zielHoehe, int tafel, int kreide) {
    // Position 1 sets each flag, so the defaults "Grün" and "Weiss" leave both at 0, as does a
    // text in no list.
    return Vier{massstab(zielHoehe), tafel == 1 ? 1.0f : 0.0f, kreide == 1 ? 1.0f : 0.0f, 0.0f};
}

NativKreideTafel::NativKreideTafel()
    : KmStrichEffekt("Kreide auf Tafel", {"tafel", {"Grün", "Schwarz"}}, {"kreide", {"Weiss", "Bunt"}}, 2) {}

const Shadertext& NativKreideTafel::shader() const {
    static const Shadertext t = NativKunstMalerei::mitAnalyse({&shader::malerei::kmKreideAusgabe}, true);
    return t;
}

bool NativKreideTafel::bild(EffektSchritt& s) {
    return zeichnen(s, kVorbereitung, "kmKreideAusgabe", ausgabeWerte(s.ziel.hoehe(), stufe("tafel"), stufe("kreide")));
}
