// The film-and-optics family, registered after the light family.

#include "NativFilmOptik.h"

#include <cmath>

#include "NativFO16mm.h"
#include "NativFOAnamorph.h"
#include "NativFOBleachBypass.h"
#include "NativFOBokeh.h"
#include "NativFOLichtlecks.h"
#include "NativFOLinsenfehler.h"
#include "NativFOSuper8.h"
#include "NativFOTechnicolor.h"
#include "NativFOTiltShift.h"
#include "NativFOVignette.h"

namespace NativFilmOptik {

Effektliste effekte() {
    Effektliste l;
    effektAnmelden<NativFOSuper8>(l);
    effektAnmelden<NativFO16mm>(l);
    effektAnmelden<NativFOTechnicolor>(l);
    effektAnmelden<NativFOBleachBypass>(l);
    effektAnmelden<NativFOLichtlecks>(l);
    effektAnmelden<NativFOAnamorph>(l);
    effektAnmelden<NativFOTiltShift>(l);
    effektAnmelden<NativFOBokeh>(l);
    effektAnmelden<NativFOLinsenfehler>(l);
    effektAnmelden<NativFOVignette>(l);
    return l;
}

// Alternates two fits: for a given steepness k it bisects the midpoint m until grey comes out at
// 0.18, then it sets k for the wanted slope. Each step disturbs the other, so six rounds let them
// settle.
std::array<float, 4> druckKurve(float dmax, float kontrast, float weiss) {
    const float x18 = -0.7447275f;  // log10 0.18
    float k = 2.0f;
    float m = 0.0f;
    // Both lambdas capture k and m by reference, so every assignment below changes the curve they
    // evaluate.
    const auto s = [&](float x) { return 1.0f / (1.0f + expf(-k * (x - m))); };
    const auto T = [&](float x) { return powf(10.0f, -dmax * (1.0f - s(x))); };
    for (int runde = 0; runde < 6; ++runde) {
        float lo = -4.0f;
        // Between -4 and x18 / 2, r falls as m rises, because the curve's rise between grey and
        // white is greatest with the midpoint halfway. Past that point r would climb again and
        // bisection would fail.
        float hi = x18 / 2.0f;
        for (int i = 0; i < 50; ++i) {
            const float mitte = (lo + hi) / 2.0f;
            m = mitte;
            const float r = T(x18) / T(0.0f) * weiss;
            if (r > 0.18f)
                lo = mitte;
            else
                hi = mitte;
        }
        const float f = s(x18);
        // Density slope at grey divided by k. With dmax 3 and f 0.5 it is 0.75, so contrast 1.35
        // needs k = 1.8. The floor of 0.001 keeps k finite where the curve is flat.
        const float steigung = dmax * f * (1.0f - f);
        k = steigung <= 0.001f ? kontrast / 0.001f : kontrast / steigung;
    }
    return {dmax, k, m, weiss / T(0.0f)};
}

}  // namespace NativFilmOptik

void familie_filmoptik(Effektliste& liste) {
    // Appends by moving out of the temporary list, which lives until the loop ends; entries
    // already in liste stay.
    for (Effektfabrik& f : NativFilmOptik::effekte()) liste.push_back(std::move(f));
}
