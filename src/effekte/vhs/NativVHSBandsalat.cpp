/*
 * Plays a 300-frame jam cycle on the tape band. The tick gives a phase and a jam amount; the
 * signal model renders the band with wear 1 to 2, and original then shows a blue picture, the
 * plain band or the waved band. Activation restarts the cycle but not the random generator, so
 * creases and blue frames can differ between runs.
 */
#include "NativVHSBandsalat.h"

#include <algorithm>
#include <cmath>

#include "EffektSchritt.h"
#include "NativVHSEchtBandsalat.h"
#include "vhs_shader.h"

NativVHSBandsalat::NativVHSBandsalat() : NativVHSEffekt("VHS Bandsalat", std::make_unique<NativVHSEchtBandsalat>()) {}

const Shadertext& NativVHSBandsalat::shader() const {
    static const Shadertext t = vhsShadertext({&shader::vhs::nvhsBS_welle, &shader::vhs::nvhsBS_blau});
    return t;
}

void NativVHSBandsalat::aktivieren() {
    NativVHSEffekt::aktivieren();
    tick = 0;
}

double NativVHSBandsalat::phase(long long tick) {
    // The second modulo lifts negative ticks into range: -1 gives 299.
    const long long m = ((tick % 300) + 300) % 300;
    return static_cast<double>(m) / 300.0;
}

double NativVHSBandsalat::menge(long long tick) {
    const double ph = phase(tick);
    if (ph < 0.3) return 0.0;
    // Rises from 0 at frame 90 to 1 at frame 225, then falls to 0 by frame 261. Frame 180 gives
    // (0.3 / 0.45)^1.5, about 0.54, and so three creases.
    if (ph < 0.75) return std::pow((ph - 0.3) / 0.45, 1.5);
    return std::max(0.0, 1.0 - (ph - 0.75) / 0.12);
}

std::vector<Vier> NativVHSBandsalat::saetze(long long tick, int w, int h, float saat, std::mt19937& zufall) {
    const double a = menge(tick);
    const double t = static_cast<double>(tick) * 0.12;
    const double dehn = 1.0 - 0.18 * a * (0.5 + 0.5 * std::sin(0.7 * t));
    const int anz = static_cast<int>(6.0 * a);
    // Wrapping at 20 pi keeps the float small, and a sine whose rate is a multiple of 0.1 runs on
    // without a jump. 24 bits of tick fit a float exactly.
    std::vector<Vier> p{Vier{float(std::fmod(t, 20.0 * M_PI)), float(a), float(dehn), float(tick & 0xFFFFFF)},
                        Vier{saat, float(anz), 0, 0}};
    for (int i = 0; i < anz; ++i) {
        const int y = std::uniform_int_distribution<int>(0, h - 1)(zufall);
        const int x0 = std::uniform_int_distribution<int>(0, w - 1)(zufall);
        p.push_back(Vier{float(y), float(x0), float(std::min(x0 + w / 3, w)), 0});
    }
    return p;
}

void NativVHSBandsalat::original(EffektSchritt& s) {
    const double ph = phase(tick), a = menge(tick);
    Textur* band = signal.rechnen(s, tick, static_cast<float>(1.0 + a));
    if (!band) return s.durchreichen();
    const int w = band->breite(), h = band->hoehe();
    Textur* aus = speicher.textur("aus", w, h);
    if (!aus) return s.durchreichen();
    // Frames 187 to 224 each have a 35 percent chance of blue; outside them no number is drawn.
    if (ph > 0.62 && ph < 0.75 && std::uniform_real_distribution<double>(0.0, 1.0)(zufall) < 0.35) {
        const Puffer p = vhsPuffer({Vier{0, 0, 0, float(tick & 0xFFFFFF)}, Vier{signal.saat, 0, 0, 0}});
        vhsRechnen(s, "nvhsBS_blau", {aus}, {&p}, w, h);
        return vhsAusgeben(s, *aus);
    }
    if (a <= 0.01) return vhsAusgeben(s, *band);
    const Puffer p = vhsPuffer(saetze(tick, w, h, signal.saat, zufall));
    vhsRechnen(s, "nvhsBS_welle", {band, aus}, {&p}, w, h);
    vhsAusgeben(s, *aus);
}
