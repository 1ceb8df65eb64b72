#pragma once
// "Glühen": a physically styled bloom. The picture is expanded from display
// values to an estimate of scene light, reduced through a six-level pyramid
// with a flicker-free 13-tap filter, recombined upwards with per-level
// weights that set the glow's character, mixed back and compressed again.
// Black stays black and white stays white. No measurement, no time.

#include <array>

#include "LaEffekt.h"

class NativLaGluehen : public LaEffekt {
public:
    NativLaGluehen() : LaEffekt("Glühen") {}
    const Shadertext& shader() const override;

    static constexpr int kEbenen = 6;
    struct Variante {
        std::array<float, kEbenen> gewichte;
        float mischung;
        float saettigung;
    };
    // By "variante": "Natürlich", "Weich", "Neon".
    static Variante variante(int stufe);
    // Sizes of the downward pyramid: half the target, then halved again
    // with an odd texel counting whole; every side at least 1.
    static std::array<std::array<int, 2>, kEbenen> ebenen(int breite, int hoehe);

protected:
    EffektOptionen eigeneOptionen() const override;
    void bild(EffektSchritt& s) override;

private:
    std::array<Textur, kEbenen> ab_;
    std::array<Textur, kEbenen - 1> auf_;
};
