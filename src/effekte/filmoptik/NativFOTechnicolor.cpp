/*
 * Computes three uniform records from seed, time, height and three choices, then draws the input
 * once through fo_technicolor. parameter holds no state and derives its phases afresh on each
 * call, so frames can be rendered in any order.
 */
#include "NativFOTechnicolor.h"

#include <cmath>

#include "NativFOZufall.h"
#include "NativFilmOptik.h"
#include "filmoptik_shader.h"

const Shadertext& NativFOTechnicolor::shader() const {
    static const Shadertext t{&shader::filmoptik::fo_technicolor};
    return t;
}

EffektOptionen NativFOTechnicolor::optionen() const {
    return {{"art", {"3-Streifen", "2-Farben"}}, {"passer", {"Genau", "Versetzt"}}, {"anteil", {"Voll", "Mild"}}};
}

std::vector<Vier> NativFOTechnicolor::parameter(uint32_t saat, double zeit, double hoehe, bool zweiFarben,
                                                bool versetzt, bool mild) {
    NativFOZufall z{NativFOZufall::saatZustand(saat, 0x8ECD034EB39C1B5Full)};
    double phi[4];
    // Four phases of up to about one full turn, drawn in a fixed order; an extra draw before or
    // between them would change the drift of existing seeds.
    for (double& f : phi) f = 6.283 * z.gleich();
    const double t = zeit;
    // The offset scales with height: at 2160 "Versetzt" gives 7.0 and "Genau" 0.7, so even exact
    // registration keeps a slight error.
    const float versatz = static_cast<float>(hoehe / 1080.0 * (versetzt ? 3.5 : 0.35));
    const auto k = NativFilmOptik::druckKurve(zweiFarben ? 2.2f : 2.7f, zweiFarben ? 1.1f : 1.28f, 0.97f);
    // The last record holds two cosine and sine pairs in [-1, 1]. The two rates within each pair
    // differ, so the path does not close after one turn.
    return {
        {zweiFarben ? 1.0f : 0.0f, mild ? 0.6f : 1.0f, versatz, zweiFarben ? 0.0f : 0.12f},
        {k[0], k[1], k[2], k[3]},
        {static_cast<float>(std::cos(0.13 * t + phi[0])), static_cast<float>(std::sin(0.11 * t + phi[1])),
         static_cast<float>(std::cos(0.17 * t + phi[2])), static_cast<float>(std::sin(0.09 * t + phi[3]))},
    };
}

void NativFOTechnicolor::rendern(EffektSchritt& s) {
    const auto p = parameter(saat_, s.u.zeit, s.ziel.hoehe(), wert("art") == "2-Farben", wert("passer") == "Versetzt",
                             wert("anteil") == "Mild");
    foZeichnen(s, par_, "fo_technicolor", nullptr, {&s.eingang}, p);
    ++tick_;
}
