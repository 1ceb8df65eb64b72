/*
 * Supplies the relief print's shader values and leaves the passes to the base class's zeichnen.
 */
#include "NativHolzschnitt.h"

#include "malerei_shader.h"

Vier NativHolzschnitt::ausgabeWerte(int zielHoehe, int variante, int farbe) {
    // The ink travels as its list position, "Blau" as 2, so reordering the texts in the
    // constructor changes what the kernel receives.
    return Vier{massstab(zielHoehe), variante == 1 ? 1.0f : 0.0f, static_cast<float>(farbe), 0.0f};
}

NativHolzschnitt::NativHolzschnitt()
    : KmStrichEffekt("Holzschnitt", {"variante", {"Holzschnitt", "Linolschnitt"}},
                     {"farbe", {"Schwarz", "Rot", "Blau"}}, 2) {}

const Shadertext& NativHolzschnitt::shader() const {
    static const Shadertext t = NativKunstMalerei::mitAnalyse({&shader::malerei::kmHolzAusgabe}, true);
    return t;
}

bool NativHolzschnitt::bild(EffektSchritt& s) {
    return zeichnen(s, kVorbereitung, "kmHolzAusgabe",
                    ausgabeWerte(s.ziel.hoehe(), stufe("variante"), stufe("farbe")));
}
