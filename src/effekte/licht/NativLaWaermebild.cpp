/*
 * Turns the input into a temperature picture at sensor resolution, sends it through the optics
 * pass, measures the result and colours it in the final draw. The measurement reads the optics
 * output, so it can run only after both compute passes.
 */
#include "NativLaWaermebild.h"

#include <algorithm>
#include <cmath>

#include "licht_shader.h"

const Shadertext& NativLaWaermebild::shader() const {
    static const Shadertext t{&shader::licht::laMessen, &shader::licht::laWaermeTemp, &shader::licht::laWaermeOptik,
                              &shader::licht::laWaermeBild};
    return t;
}

EffektOptionen NativLaWaermebild::eigeneOptionen() const {
    return {{"palette", {"Eisen", "Regenbogen", "Weiss-heiss", "Schwarz-heiss"}},
            {"sensor", {"320×240", "640×480", "160×120"}},
            {"anzeige", {"Fadenkreuz & Skala", "Ohne"}}};
}

std::array<int, 2> NativLaWaermebild::sensor(int breite, int hoehe, int stufe) {
    static constexpr int zeilen[3] = {240, 480, 120};
    const int hs = zeilen[stufe >= 0 && stufe < 3 ? stufe : 0];
    // For 1920 x 1080 at 240 rows this gives 426.67, rounded to 427. Using double keeps the
    // product from overflowing int, and a height of 0 divides by 1.
    const double ws = std::round(static_cast<double>(breite) * hs / std::max(hoehe, 1));
    return {static_cast<int>(std::clamp(ws, 1.0, 1.0e6)), hs};
}

void NativLaWaermebild::bild(EffektSchritt& s) {
    const auto [ws, hs] = sensor(s.ziel.breite(), s.ziel.hoehe(), stufe("sensor"));
    const Textur& roh = laTextur(roh_, ws, hs, Texturformat::rgba16f);
    const Textur& optik = laTextur(optik_, ws, hs, Texturformat::rgba16f);
    if (ausgefallen(s, {bool(roh), bool(optik)})) return;
    laRechnen(s, "laWaermeTemp", {&s.eingang, &roh});
    laRechnen(s, "laWaermeOptik", {&roh, &optik}, {Vier{saat(), 0, 0, 0}});
    // The sampling step grows with the sensor: 1 for 120 rows, 2 for 240, 4 for 480. The result
    // needs its own check, as it did not exist at the first one.
    const Puffer* mess = messen(s, 8, 0.08f, 0.6f, &optik, messSchritt(hs));
    if (ausgefallen(s, {mess != nullptr})) return;
    laZeichnen(s, "laWaermeBild", {&optik},
               {Vier{static_cast<float>(stufe("palette")), static_cast<float>(stufe("anzeige")), 0, 0}}, {mess});
}
