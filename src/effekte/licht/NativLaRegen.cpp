/*
 * Prepares a blurred copy of the input in gb_ and draws the drops over the sharp and the blurred
 * picture in a single pass. If the copy fails, the frame ends before the draw.
 */
#include "NativLaRegen.h"

#include "licht_shader.h"

const Shadertext& NativLaRegen::shader() const {
    static const Shadertext t{&shader::licht::laVerkleinern, &shader::licht::laGauss9, &shader::licht::laRegenBild};
    return t;
}

EffektOptionen NativLaRegen::eigeneOptionen() const {
    return {{"menge", {"Regen", "Niesel", "Starkregen"}}, {"hintergrund", {"Unscharf", "Scharf", "Beschlagen"}}};
}

NativLaRegen::Menge NativLaRegen::menge(int stufe) {
    // "Niesel" lowers the gliding amount from 0.7 to 0.3 but raises the resting one from 0.45 to
    // 0.75.
    static constexpr Menge werte[3] = {{0.7f, 0.45f, 1.0f, 2}, {0.3f, 0.75f, 0.8f, 2}, {0.95f, 0.6f, 1.4f, 3}};
    return ausTabelle(werte, stufe);
}

void NativLaRegen::bild(EffektSchritt& s) {
    if (ausgefallen(s, {weicheKopie(s, k4_, ga_, gb_, 1.5f)})) return;
    const Menge m = menge(stufe("menge"));
    laZeichnen(s, "laRegenBild", {&s.eingang, &gb_},
               {Vier{m.gleitend, m.ruhend, static_cast<float>(stufe("hintergrund")), saat()},
                Vier{m.tempo, static_cast<float>(m.schichten), 0, 0}});
}
