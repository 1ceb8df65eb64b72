/*
 * Measures the input, makes a blurred copy of it and computes a fog field, then combines input,
 * copy and field in one draw. The draw is the pass that reads the measurement buffer, while the
 * field depends only on the options and the seed.
 */
#include "NativLaNebel.h"

#include "licht_shader.h"

const Shadertext& NativLaNebel::shader() const {
    static const Shadertext t{&shader::licht::laVerkleinern, &shader::licht::laMessen, &shader::licht::laGauss9,
                              &shader::licht::laNebelFeld, &shader::licht::laNebelBild};
    return t;
}

EffektOptionen NativLaNebel::eigeneOptionen() const {
    return {{"variante", {"Dunst", "Nebel", "Bodennebel"}},
            {"stärke", {"Mittel", "Sanft", "Kräftig"}},
            {"horizont", {"Mitte", "Hoch", "Tief"}}};
}

float NativLaNebel::dichte(int variante) {
    static constexpr float werte[3] = {0.35f, 0.9f, 0.8f};
    // A position outside 0 to 2 falls back to entry 0, density 0.35.
    return werte[variante >= 0 && variante < 3 ? variante : 0];
}

float NativLaNebel::horizont(int stufe) {
    static constexpr float werte[3] = {0.45f, 0.3f, 0.6f};
    return ausTabelle(werte, stufe);
}

void NativLaNebel::bild(EffektSchritt& s) {
    const Puffer* mess = messen(s, 8, 0.05f, 0.6f, nullptr, 1);
    // The measurement is tested first, so a frame that must end below spends no work on the blur.
    const bool kopie = mess && weicheKopie(s, k4_, ga_, gb_, 2.0f);
    const Textur& feld = laTextur(feld_, teil(s.ziel.breite(), 4), teil(s.ziel.hoehe(), 4), Texturformat::rgba16f);
    if (ausgefallen(s, {mess != nullptr, kopie, bool(feld)})) return;

    const int variante = stufe("variante");
    // Density and strength reach the field as one product; "Nebel" sends 0.9 times staerke().
    laRechnen(s, "laNebelFeld", {&feld},
              {Vier{horizont(stufe("horizont")), dichte(variante) * staerke(), static_cast<float>(variante), saat()}});
    laZeichnen(s, "laNebelBild", {&s.eingang, &gb_, &feld}, {Vier{static_cast<float>(variante), 0, 0, 0}}, {mess});
}
