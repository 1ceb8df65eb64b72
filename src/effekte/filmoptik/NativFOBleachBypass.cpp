/*
 * Uses the same halation chain and `fo_film` pass as the 16-mm effect, with other records: no
 * weave, no tint, and a last record that carries the silver share and the print kind. The silver
 * share also drives the gain and, for "Negativ", the contrast, so one option moves several values
 * together.
 */
#include "NativFOBleachBypass.h"

#include <algorithm>

#include "FOFilm.h"
#include "NativFilmOptik.h"
#include "filmoptik_shader.h"

namespace {

// "100 %", "75 %", "50 %".
constexpr float kSilber[3] = {1.0f, 0.75f, 0.5f};

}  // namespace

const Shadertext& NativFOBleachBypass::shader() const {
    static const Shadertext t{&shader::filmoptik::fo_hellAuszug, &shader::filmoptik::fo_gauss,
                              &shader::filmoptik::fo_film};
    return t;
}

EffektOptionen NativFOBleachBypass::optionen() const {
    return {{"art", {"Positiv", "Negativ"}}, {"silber", {"100 %", "75 %", "50 %"}}};
}

void NativFOBleachBypass::rendern(EffektSchritt& s) {
    const float e = kSilber[stufe("silber")];
    // Compared as text, so any value other than "Negativ" counts as "Positiv".
    const bool negativ = wert("art") == "Negativ";
    const float korn = negativ ? 0.085f : 0.06f;
    // At full silver the gain is 1.55 for "Positiv" and 1.25 for "Negativ"; at 50 % it is 1.275
    // and 1.125.
    const float v = negativ ? 1.0f + 0.25f * e : 1.0f + 0.55f * e;
    const float S = static_cast<float>(s.ziel.hoehe()) / 1080.0f;
    const Textur* halo = foHalation(s, tex_, par_, s.eingang);
    if (!halo) {
        s.durchreichen();
        return;
    }
    // Flicker only: the print does not weave.
    const FOWackeln w = foWackeln(saat_, tick_, s.u.zeit, s.ziel.breite(), 0.0, 0.006);
    const auto k = NativFilmOptik::druckKurve(2.8f, kontrast(negativ, e), 0.97f);
    // Same record order as in `NativFO16mm::rendern`. The grain size again has a floor of 0.6,
    // reached below a height of 480, and the counter is masked to stay exact as a float.
    const std::vector<Vier> p{
        {0.0f, 0.0f, static_cast<float>(w.flimmer), korn},
        {std::max(1.35f * S, 0.6f), 0.35f, 0.2f, 0.2f},
        {0.4f * S, 1.0f, 0.0f, 0.0f},
        {k[0], k[1], k[2], k[3]},
        {v, v, v, 0.0f},
        {static_cast<float>(saat_), static_cast<float>(tick_ & 0xFFFFFF), -1.0f, 0.0f},
        {1.0f, 1.0f, 1.0f, 0.0f},
        {e, negativ ? 1.0f : 0.0f, 0.0f, 0.0f},
    };
    foZeichnen(s, par_, "fo_film", nullptr, {&s.eingang, halo}, p);
    // Not reached when the halation fails, so the counter counts drawn frames only.
    ++tick_;
}
