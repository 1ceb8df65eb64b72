#pragma once
// "Schneefall": six depth layers of flakes with parallax, defocus around a
// focus distance and motion streaks, taking the colour of their surroundings
// from the measurement's downscaled picture, over a light veil of the
// scene's mean brightness (eased 10 % per frame).

#include "LaEffekt.h"

class NativLaSchnee : public LaEffekt {
public:
    NativLaSchnee() : LaEffekt("Schneefall") {}
    const Shadertext& shader() const override;

    struct Wetter {
        float dichte;
        float wind;
        float dunst;
        float tempo;
    };
    // By "stärke": "Mittel", "Leicht", "Schneesturm".
    static Wetter wetter(int stufe);
    // Focus distance by "fokus": "Mitte", "Nah", "Fern".
    static float fokus(int stufe);

protected:
    EffektOptionen eigeneOptionen() const override;
    void bild(EffektSchritt& s) override;
};
