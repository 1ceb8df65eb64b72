/*
 * Renders a frame in two stages: the shared halation chain makes a glow texture, then a single
 * `fo_film` pass combines it with the input under eight parameter records. The records mix the
 * chosen stock's constants, the print curve and the weave for the current time and frame counter.
 * The counter advances only after a drawn frame, so the seed and the count of drawn frames fix the
 * grain.
 */
#include "NativFO16mm.h"

#include <algorithm>

#include "FOFilm.h"
#include "NativFilmOptik.h"
#include "filmoptik_shader.h"

namespace {

struct Material {
    float kornBasis, farbKorn, halation, saettigung, dmax, kontrast;
    Vier weiss;  // white balance; w = black-and-white
    float kornStaerke;
};

// "500T", "50D", "S/W".
constexpr Material kMaterial[3] = {
    {1.5f, 0.45f, 0.38f, 1.03f, 2.6f, 1.18f, {1.0f, 1.0f, 1.03f, 0.0f}, 0.075f},
    {1.15f, 0.45f, 0.22f, 1.08f, 2.7f, 1.22f, {1.0f, 1.0f, 1.0f, 0.0f}, 0.045f},
    {1.6f, 0.0f, 0.3f, 1.05f, 2.9f, 1.45f, {1.0f, 1.0f, 1.0f, 1.0f}, 0.1f},
};
// "Mittel", "Leicht", "Stark".
constexpr float kStaerke[3] = {1.0f, 0.6f, 1.6f};

}  // namespace

const Shadertext& NativFO16mm::shader() const {
    static const Shadertext t{&shader::filmoptik::fo_hellAuszug, &shader::filmoptik::fo_gauss,
                              &shader::filmoptik::fo_film};
    return t;
}

EffektOptionen NativFO16mm::optionen() const {
    return {{"material", {"500T", "50D", "S/W"}}, {"stärke", {"Mittel", "Leicht", "Stark"}}};
}

void NativFO16mm::rendern(EffektSchritt& s) {
    // `stufe` yields a position in the option list, so the tables must keep the order and length
    // of the lists in `optionen`.
    const Material& m = kMaterial[stufe("material")];
    const float korn = m.kornStaerke * kStaerke[stufe("stärke")];
    // Sizes are given for a height of 1080 and scaled from there.
    const float S = static_cast<float>(s.ziel.hoehe()) / 1080.0f;
    const Textur* halo = foHalation(s, tex_, par_, s.eingang);
    // Without the glow the pass lacks an input: the picture goes through unchanged and the counter
    // stands still.
    if (!halo) {
        s.durchreichen();
        return;
    }
    const FOWackeln w = foWackeln(saat_, tick_, s.u.zeit, s.ziel.breite(), 0.7, 0.012);
    const auto k = NativFilmOptik::druckKurve(m.dmax, m.kontrast, 0.97f);
    // The order and count of these records are the layout `fo_film` reads; the bleach bypass fills
    // the same one. The grain size has a floor: at height 360, 500T gives 1.5 / 3 = 0.5, raised to
    // 0.6. The counter is cut to 24 bits because a float holds whole numbers exactly only up to
    // that size.
    const std::vector<Vier> p{
        {static_cast<float>(w.dx), static_cast<float>(w.dy), static_cast<float>(w.flimmer), korn},
        {std::max(m.kornBasis * S, 0.6f), m.farbKorn, m.halation, 0.22f},
        {0.55f * S, m.saettigung, 0.0025f, 1.0f},
        {k[0], k[1], k[2], k[3]},
        {m.weiss[0], m.weiss[1], m.weiss[2], 0.0f},
        {static_cast<float>(saat_), static_cast<float>(tick_ & 0xFFFFFF), -1.0f, m.weiss[3]},
        {1.0f, 1.0f, 1.0f, 0.0f},
        {0.0f, 0.0f, 0.0f, 0.0f},
    };
    foZeichnen(s, par_, "fo_film", nullptr, {&s.eingang, halo}, p);
    ++tick_;
}
