/*
 * Measures the input and then draws all flakes in one pass, which reads the input, the
 * measurement's reduced picture and its buffer. Weather and focus come from small tables indexed
 * by option position.
 */
#include "NativLaSchnee.h"

#include "licht_shader.h"

const Shadertext& NativLaSchnee::shader() const {
    static const Shadertext t{&shader::licht::laVerkleinern, &shader::licht::laMessen, &shader::licht::laSchneeBild};
    return t;
}

EffektOptionen NativLaSchnee::eigeneOptionen() const {
    return {{"stärke", {"Mittel", "Leicht", "Schneesturm"}}, {"fokus", {"Mitte", "Nah", "Fern"}}};
}

NativLaSchnee::Wetter NativLaSchnee::wetter(int stufe) {
    static constexpr Wetter werte[3] = {{0.7f, 0.12f, 0.08f, 1.0f}, {0.35f, 0.04f, 0.03f, 0.8f},
                                        {0.95f, 1.1f, 0.25f, 1.5f}};
    return ausTabelle(werte, stufe);
}

float NativLaSchnee::fokus(int stufe) {
    static constexpr float werte[3] = {2.0f, 0.9f, 6.0f};
    return ausTabelle(werte, stufe);
}

void NativLaSchnee::bild(EffektSchritt& s) {
    const Puffer* mess = messen(s, 8, 0.1f, 0.6f, nullptr, 1);
    // Both results are needed: the buffer and the reduced picture are bound in the draw below, so
    // verkleinert() is asked only after messen has run.
    if (ausgefallen(s, {mess != nullptr, verkleinert() != nullptr})) return;
    const Wetter w = wetter(stufe("stärke"));
    laZeichnen(s, "laSchneeBild", {&s.eingang, verkleinert()},
               {Vier{w.dichte, w.wind, w.dunst, saat()}, Vier{fokus(stufe("fokus")), w.tempo, 0, 0}}, {mess});
}
