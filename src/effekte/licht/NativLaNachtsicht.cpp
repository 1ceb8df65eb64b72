/*
 * Runs a chain of passes: reduced picture, halo, signal, final draw. The signal pass mixes the new
 * frame with the phosphor state of the previous one, and the draw shows that new state. The two
 * state textures swap roles through seite_, which flips only at the end of a frame that got
 * through the whole chain.
 */
#include "NativLaNachtsicht.h"

#include "licht_shader.h"

const Shadertext& NativLaNachtsicht::shader() const {
    static const Shadertext t{&shader::licht::laVerkleinern, &shader::licht::laMessen, &shader::licht::laNachtHof,
                              &shader::licht::laNachtSignal, &shader::licht::laNachtBild};
    return t;
}

EffektOptionen NativLaNachtsicht::eigeneOptionen() const {
    return {{"phosphor", {"Grün (P43)", "Weiss (P45)"}},
            {"licht", {"Mondlicht", "Sternlicht", "Dämmerung"}},
            {"röhre", {"Monokular", "Binokular", "Ohne"}}};
}

float NativLaNachtsicht::photoelektronen(int stufe) {
    static constexpr float werte[3] = {45.0f, 9.0f, 250.0f};
    return ausTabelle(werte, stufe);
}

// Position 1 gives 0.42; other positions, out-of-range ones included, give 0.6.
float NativLaNachtsicht::neuAnteil(int stufe) { return stufe == 1 ? 0.42f : 0.6f; }

void NativLaNachtsicht::bild(EffektSchritt& s) {
    const Puffer* mess = messen(s, 8, 0.06f, 0.6f, nullptr, 1);
    const int b = s.ziel.breite();
    const int h = s.ziel.hoehe();
    const Textur& k4 = laTextur(k4_, teil(b, 4), teil(h, 4), Texturformat::rgba16f);
    const Textur& hof = laTextur(hof_, teil(b, 4), teil(h, 4), Texturformat::rgba16f);
    Textur& alt = zustand_[static_cast<size_t>(seite_ & 1)];
    Textur& neu = zustand_[static_cast<size_t>(1 - (seite_ & 1))];
    // Has to be tested before laTextur is called, because afterwards the size and format would fit
    // even if the old content is gone.
    const bool altNeu = !alt.passt(std::max(b, 1), std::max(h, 1)) || alt.format() != Texturformat::r16f;
    laTextur(alt, std::max(b, 1), std::max(h, 1), Texturformat::r16f);
    laTextur(neu, std::max(b, 1), std::max(h, 1), Texturformat::r16f);
    if (ausgefallen(s, {mess != nullptr, bool(k4), bool(hof), bool(alt), bool(neu)})) return;

    laRechnen(s, "laVerkleinern", {&s.eingang, &k4});
    laRechnen(s, "laNachtHof", {&k4, &hof}, {}, {mess});
    // A 1 tells the signal pass that alt holds no usable previous frame.
    const float erstesBild = (erstes() || altNeu) ? 1.0f : 0.0f;
    laRechnen(s, "laNachtSignal", {&s.eingang, &hof, &alt, &neu},
              {Vier{photoelektronen(stufe("licht")), neuAnteil(stufe("phosphor")), erstesBild, saat()}}, {mess});
    laZeichnen(s, "laNachtBild", {&neu},
               {Vier{static_cast<float>(stufe("phosphor")), static_cast<float>(stufe("röhre")), 0, 0}});
    // Makes the texture just written the one that is read next frame and that zustand() returns.
    seite_ = 1 - seite_;
}
