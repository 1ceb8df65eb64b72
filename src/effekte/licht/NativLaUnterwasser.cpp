/*
 * Computes a caustic light texture, then draws the input through the water using that texture.
 * Depth and water type are chosen from tables and split between the two passes, so the caustics
 * depend on the depth option but not on the water type.
 */
#include "NativLaUnterwasser.h"

#include "licht_shader.h"

const Shadertext& NativLaUnterwasser::shader() const {
    static const Shadertext t{&shader::licht::laKaustik, &shader::licht::laUnterwasserBild};
    return t;
}

EffektOptionen NativLaUnterwasser::eigeneOptionen() const {
    return {{"tiefe", {"Mittel (5 m)", "Flach (2 m)", "Tief (12 m)"}}, {"wasser", {"Ozean", "Tropisch", "See"}}};
}

NativLaUnterwasser::Tiefe NativLaUnterwasser::tiefe(int stufe) {
    static constexpr Tiefe werte[3] = {{5.0f, 0.38f, 0.06f}, {2.0f, 0.6f, 0.04f}, {12.0f, 0.2f, 0.16f}};
    return ausTabelle(werte, stufe);
}

NativLaUnterwasser::Wasser NativLaUnterwasser::wasser(int stufe) {
    static constexpr Wasser werte[3] = {
        {{0.38f, 0.065f, 0.018f, 0}, {0.02f, 0.025f, 0.03f, 0}},
        {{0.34f, 0.055f, 0.035f, 0}, {0.06f, 0.07f, 0.065f, 0}},
        {{0.45f, 0.13f, 0.32f, 0}, {0.12f, 0.14f, 0.11f, 0}},
    };
    return ausTabelle(werte, stufe);
}

void NativLaUnterwasser::bild(EffektSchritt& s) {
    const Textur& kaustik =
        laTextur(kaustik_, teil(s.ziel.breite(), 2), teil(s.ziel.hoehe(), 2), Texturformat::rgba16f);
    if (ausgefallen(s, {bool(kaustik)})) return;
    const Tiefe t = tiefe(stufe("tiefe"));
    const Wasser w = wasser(stufe("wasser"));
    // Only the determinant limit of the depth entry goes in here; its metres and caustic share go
    // to the draw.
    laRechnen(s, "laKaustik", {&kaustik}, {Vier{0.55f, saat(), t.kleinsteDeterminante, 0}});
    // The fourth component is unused in the water table, so depth and seed travel in it. The
    // vectors are copied first, which leaves the entry unchanged.
    Vier a = w.absorption;
    a[3] = t.meter;
    Vier st = w.streuung;
    st[3] = saat();
    laZeichnen(s, "laUnterwasserBild", {&s.eingang, &kaustik}, {a, st, Vier{t.kaustikAnteil, 0, 0.6f, 0}});
}
