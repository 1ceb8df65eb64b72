/*
 * Measures the input and draws the flare over it in one pass that takes the source from the
 * measurement buffer. If the measurement fails, nothing is drawn here.
 */
#include "NativLaSonnenreflex.h"

#include "licht_shader.h"

const Shadertext& NativLaSonnenreflex::shader() const {
    static const Shadertext t{&shader::licht::laVerkleinern, &shader::licht::laMessen, &shader::licht::laFlareBild};
    return t;
}

EffektOptionen NativLaSonnenreflex::eigeneOptionen() const {
    return {{"stärke", {"Mittel", "Sanft", "Kräftig"}},
            {"objektiv", {"Sphärisch", "Anamorph", "Vintage"}},
            {"blende", {"6 Lamellen", "5 Lamellen", "8 Lamellen"}}};
}

int NativLaSonnenreflex::lamellen(int stufe) {
    static constexpr int werte[3] = {6, 5, 8};
    return ausTabelle(werte, stufe);
}

void NativLaSonnenreflex::bild(EffektSchritt& s) {
    const Puffer* mess = messen(s, 8, 0.3f, 0.7f, nullptr, 1);
    if (ausgefallen(s, {mess != nullptr})) return;
    // The shader gets the blade count itself, not the option position: position 1 of "blende"
    // sends 5.
    laZeichnen(s, "laFlareBild", {&s.eingang},
               {Vier{staerke(), static_cast<float>(stufe("objektiv")), static_cast<float>(lamellen(stufe("blende"))),
                     saat()}},
               {mess});
}
