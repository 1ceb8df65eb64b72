/*
 * Supplies the pencil style's option tables and shader values; the passes themselves run in the
 * base class's zeichnen, called from bild.
 */
#include "NativBleistiftskizze.h"

#include "malerei_shader.h"

namespace {
struct Strich {
    float abstand;  // line spacing in pixels at scale 1
    float dunkel;   // darkness
};
constexpr std::array<Strich, 3> kStrich{{{7.0f, 1.0f}, {5.0f, 0.85f}, {9.0f, 1.1f}}};
}  // namespace

// Spacing stays unscaled, since the scale travels beside it: 2160 lines with "Farbstift" and
// "Fein" give (2, 5, 0.85, 1).
Vier NativBleistiftskizze::ausgabeWerte(int zielHoehe, int variante, int strich) {
    const Strich& st = zeile(kStrich, strich);
    return Vier{massstab(zielHoehe), st.abstand, st.dunkel, variante == 1 ? 1.0f : 0.0f};
}

NativBleistiftskizze::NativBleistiftskizze()
    : KmStrichEffekt("Bleistiftskizze", {"variante", {"Grafit", "Farbstift"}},
                     {"strich", {"Mittel", "Fein", "Kräftig"}}, 2) {}

const Shadertext& NativBleistiftskizze::shader() const {
    // Built at the first call and then shared by all objects of the class.
    static const Shadertext t = NativKunstMalerei::mitAnalyse({&shader::malerei::kmBleistiftAusgabe}, true);
    return t;
}

bool NativBleistiftskizze::bild(EffektSchritt& s) {
    return zeichnen(s, kVorbereitung, "kmBleistiftAusgabe",
                    ausgabeWerte(s.ziel.hoehe(), stufe("variante"), stufe("strich")));
}
