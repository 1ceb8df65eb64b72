#pragma once
// "Unterwasser": the scene under water: wave caustics from sixteen
// deep-water waves (per colour, by refractive index), wavelength-dependent
// absorption and scattering over depth and viewing distance, light shafts,
// floating particles and an exposure that lifts the dimmed result back.
// Stateless apart from the caustic texture; animates with time.

#include "LaEffekt.h"

class NativLaUnterwasser : public LaEffekt {
public:
    NativLaUnterwasser() : LaEffekt("Unterwasser") {}
    const Shadertext& shader() const override;

    struct Tiefe {
        float meter;
        float kaustikAnteil;
        float kleinsteDeterminante;
    };
    // By "tiefe": "Mittel (5 m)", "Flach (2 m)", "Tief (12 m)".
    static Tiefe tiefe(int stufe);
    struct Wasser {
        Vier absorption;  // r, g, b, -
        Vier streuung;    // r, g, b, -
    };
    // By "wasser": "Ozean", "Tropisch", "See".
    static Wasser wasser(int stufe);
    // The caustic light of the last frame (empty before the first).
    const Textur& kaustik() const { return kaustik_; }

protected:
    EffektOptionen eigeneOptionen() const override;
    void bild(EffektSchritt& s) override;

private:
    Textur kaustik_;
};
