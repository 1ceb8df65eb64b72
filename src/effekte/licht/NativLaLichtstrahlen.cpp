/*
 * Measures the input, then chains three compute passes, mask, long radial blur and short radial
 * blur, and adds the result to the input in a closing draw. The measurement has to come first
 * because its buffer feeds each later pass.
 */
#include "NativLaLichtstrahlen.h"

#include "licht_shader.h"

const Shadertext& NativLaLichtstrahlen::shader() const {
    static const Shadertext t{&shader::licht::laVerkleinern, &shader::licht::laMessen,
                              &shader::licht::laStrahlMaske, &shader::licht::laStrahlRadial,
                              &shader::licht::laStrahlBild};
    return t;
}

EffektOptionen NativLaLichtstrahlen::eigeneOptionen() const {
    return {{"stärke", {"Mittel", "Sanft", "Kräftig"}},
            {"länge", {"Mittel", "Kurz", "Lang"}},
            {"quelle", {"Hellster Bereich", "Sonne oben", "Bildmitte"}}};
}

float NativLaLichtstrahlen::laenge(int stufe) {
    // Indexed by the position in "länge", so the order must match that option list: position 1,
    // "Kurz", gives 0.55.
    static constexpr float werte[3] = {0.95f, 0.55f, 1.0f};
    return ausTabelle(werte, stufe);
}

void NativLaLichtstrahlen::bild(EffektSchritt& s) {
    const Puffer* mess = messen(s, 8, 0.12f, 0.5f, nullptr, 1);
    const int b = teil(s.ziel.breite(), 4);
    const int h = teil(s.ziel.hoehe(), 4);
    const Textur& maske = laTextur(maske_, b, h, Texturformat::rgba16f);
    const Textur& a = laTextur(a_, b, h, Texturformat::rgba16f);
    const Textur& bb = laTextur(b_, b, h, Texturformat::rgba16f);
    if (ausgefallen(s, {mess != nullptr, bool(maske), bool(a), bool(bb)})) return;

    const float L = laenge(stufe("länge"));
    const float m = static_cast<float>(stufe("quelle"));
    laRechnen(s, "laStrahlMaske", {&s.eingang, &maske}, {Vier{0.25f, 0, 0, 0}}, {mess});
    laRechnen(s, "laStrahlRadial", {&maske, &a}, {Vier{L, 1.0f, m, 0}}, {mess});
    // The second blur covers a twelfth of the first one's length, about 0.079 for 0.95, and writes
    // to its own texture so that no pass reads what it writes.
    laRechnen(s, "laStrahlRadial", {&a, &bb}, {Vier{L / 12.0f, 0.0f, m, 0}}, {mess});
    laZeichnen(s, "laStrahlBild", {&s.eingang, &bb}, {Vier{3.0f * staerke(), m, 0, 0}}, {mess});
}
