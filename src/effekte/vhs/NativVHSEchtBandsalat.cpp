/*
 * Each frame advances the tick, and a plan drawn from tick and seed picks one of three routes. A
 * blue frame is drawn directly, and a calm one goes straight to playback. Otherwise a compute pass
 * distorts the input into a half-float texture, which is then played back with the edited line
 * table.
 */
#include "NativVHSEchtBandsalat.h"

#include <algorithm>
#include <cmath>

#include "EffektSchritt.h"

// Zero until 0.3, rising to 1 at 0.75 (0.525 gives 0.5^1.5, about 0.35), then falling linearly to
// 0 at 0.87.
float NativVHSEchtBandsalat::intensitaet(double s) {
    if (s < 0.3) return 0.0f;
    if (s < 0.75) return static_cast<float>(std::pow((s - 0.3) / 0.45, 1.5));
    return static_cast<float>(std::max(1 - (s - 0.75) / 0.12, 0.0));
}

NativVHSEchtBandsalat::Plan NativVHSEchtBandsalat::plan(int breite) const {
    Plan p;
    NativVHSSaat g = zufall(0);
    const double s = static_cast<double>(tick % 300) / 300.0;
    p.staerke = intensitaet(s);
    // Drawn anew per frame inside the window, so blue frames can flicker in and out.
    if (s > 0.62 && s < 0.75 && g.gleich(0, 1) < 0.35) {
        p.blau = true;
        return p;
    }
    const float e = p.staerke;
    // The table stays empty here, which rendern() takes as calm.
    if (e <= 0.01f) return p;
    const double T = 0.12 * static_cast<double>(tick);
    const double dehn = 1 - 0.18 * e * (0.5 * std::sin(0.7 * T) + 0.5);
    // Wrapping T keeps it precise as a float.
    p.welle = {static_cast<float>(std::fmod(T, 20 * M_PI)), e, static_cast<float>(dehn), 0};
    p.zeilen = zeilenStandard();
    for (int l = 0; l < kZeilen; ++l) p.zeilen[3 * l + 1][0] = static_cast<float>(std::sin(0.01875 * l + 1.3 * T) * 0.9 * e);
    const int risse = static_cast<int>(6.0f * e);
    for (int i = 0; i < risse; ++i) {
        const int l0 = static_cast<int>(g.unter(kZeilen));
        const double x = g.gleich(0, 1);
        for (int l = l0; l < std::min(l0 + 2, kZeilen); ++l) {
            p.zeilen[3 * l + 2] = {static_cast<float>(x), static_cast<float>(std::min(x + 1.0 / 3.0, 1.0)), 1, 0};
            // Added, not set: overlapping tears shift a line further, while their span above is
            // overwritten.
            p.zeilen[3 * l][0] += 0.01f * static_cast<float>(breite);
        }
    }
    return p;
}

NativVHSEcht::Parameter NativVHSEchtBandsalat::parameter(float e) {
    NativVHSEcht::Parameter p = NativVHSEcht::bandStandard();
    p.lumaRauschen = 0.018f * (1 + e);
    p.zeitbasis = 0.0009f + 0.005f * e;
    p.kopfumschaltung = 1 + e;
    p.dropouts = 0.0006f * (1 + 8 * e);
    return p;
}

void NativVHSEchtBandsalat::rendern(EffektSchritt& s) {
    ++tick;
    const int W = s.ziel.breite(), H = s.ziel.hoehe();
    const Plan p = plan(W);
    if (p.blau) {
        // 24 bits are what a float holds exactly.
        const Puffer b = vhsPuffer({Vier{0, static_cast<float>(tick & 0xFFFFFF), static_cast<float>(saat), 0}});
        vhsSatzBinden({&b});
        vhsZeichnen(s, "nvhsE_blau", {}, {});
        vhsSatzBinden({nullptr});
        return;
    }
    if (p.zeilen.empty()) return wiedergabe(s, s.eingang, parameter(p.staerke));
    Textur* welle = speicher.textur("welle", W, H, Texturformat::rgba16f);
    if (!welle) return s.durchreichen();
    const Puffer w = vhsPuffer({p.welle});
    vhsSatzBinden({&w});
    vhsRechnen(s, "nvhsEBS_welle", {&s.eingang, welle}, {}, W, H);
    wiedergabe(s, *welle, parameter(p.staerke), &p.zeilen);
}
