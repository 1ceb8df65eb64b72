/*
 * Fills a texture with the refraction field in a compute pass, then draws the input through it
 * into the target. The field must come first because the draw reads it; without the texture
 * neither pass runs.
 */
#include "NativLaHitze.h"

#include "licht_shader.h"

const Shadertext& NativLaHitze::shader() const {
    static const Shadertext t{&shader::licht::laHitzeFeld, &shader::licht::laHitzeBild};
    return t;
}

EffektOptionen NativLaHitze::eigeneOptionen() const {
    return {{"stärke", {"Mittel", "Sanft", "Kräftig"}}, {"quelle", {"Boden", "Ganzes Bild", "Flamme"}}};
}

void NativLaHitze::bild(EffektSchritt& s) {
    const Textur& feld = laTextur(feld_, teil(s.ziel.breite(), 4), teil(s.ziel.hoehe(), 4), Texturformat::rgba16f);
    if (ausgefallen(s, {bool(feld)})) return;
    laRechnen(s, "laHitzeFeld", {&feld}, {Vier{staerke(), static_cast<float>(stufe("quelle")), saat(), 0}});
    laZeichnen(s, "laHitzeBild", {&s.eingang, &feld});
}
