/*
 * Simulates winding with the picture visible. While winding forward, the live frame is stored in
 * the ring and shown; while rewinding, nothing is stored and rueckPos steps back through the ring.
 * The direction follows from the tick, so the tick is advanced before anything else. The number of
 * noise bands and the overlay depend on the direction too.
 */
#include "NativVHSEchtVorspulen.h"

#include <algorithm>
#include <cmath>

#include "EffektSchritt.h"

void NativVHSEchtVorspulen::aktivieren() {
    NativVHSEchtBasis::aktivieren();
    ring.anfang = ring.anzahl = 0;
    rueckPos = 0;
}

std::vector<Vier> NativVHSEchtVorspulen::zeilen(int breite) const {
    std::vector<Vier> z = zeilenStandard();
    NativVHSSaat g = zufall(0);
    const double W = breite;
    for (int l = 0; l < kZeilen; ++l) {
        z[3 * l][2] = 1.15f;
        z[3 * l + 1][2] = -0.04f;
    }
    const int n = vorwaerts() ? 3 : 2;
    // The bands move 1.6 lines a frame and wrap at the bottom: tick 100 gives 160.
    const double p0 = std::fmod(static_cast<double>(tick) * 0.6 * kZeilen / 216.0, kZeilen);
    for (int f = 0; f < n; ++f) {
        const double v = std::fmod((f + 0.6) * kZeilen / n + p0, kZeilen);
        const int C = static_cast<int>(v);
        const double s = g.gleich(-1, 1) * W * 0.125;
        for (int i = -36; i <= 36; ++i) {
            // The second modulo is needed because C + i can be negative near the top.
            const int D = ((C + i) % kZeilen + kZeilen) % kZeilen;
            // Squared below, this gives full strength at the centre, half at 18 lines and 0 at 36.
            const double k = std::cos(std::min(std::abs(i) / 36.0, 1.0) * M_PI / 2);
            const double h = g.gleich(0.85, 1) * k * k;
            z[3 * D] = {static_cast<float>(s * h), static_cast<float>(h), static_cast<float>((1 - 0.65 * h) * 1.15),
                        static_cast<float>(1 - h)};
            z[3 * D + 1][1] = static_cast<float>(60 * h);
            z[3 * D + 1][2] = static_cast<float>(0.3 * h - 0.04);
        }
    }
    return z;
}

NativVHSEcht::Parameter NativVHSEchtVorspulen::parameter() {
    NativVHSEcht::Parameter p = NativVHSEcht::bandStandard();
    p.lumaRauschen = 0.03f;
    p.zeitbasis = 0.002f;
    p.saettigung = 0.8f;
    p.kopfumschaltung = 2;
    return p;
}

void NativVHSEchtVorspulen::rendern(EffektSchritt& s) {
    ++tick;
    const int W = s.ziel.breite(), H = s.ziel.hoehe();
    const bool vor = vorwaerts();
    const Textur* bild = &s.eingang;
    if (vor) {
        ring.anhaengen(s, s.eingang, std::min(W, 512), std::min(H, 288));
        rueckPos = ring.anzahl - 1;
    } else {
        rueckPos -= 3;
        // Past the oldest frame the rewind starts again at the newest; an empty ring gives -1, and
        // the live picture stays.
        if (rueckPos < 0) rueckPos = ring.anzahl - 1;
        if (ring.anzahl > 0) bild = &ring.bild(rueckPos);
    }
    const std::vector<Vier> z = zeilen(W);
    const Textur* schild = osd.anfordern(vor ? "vor" : "zurueck", W, H, [&](NativVHSLeinwand& l, int w, int h) {
        if (anzeige) anzeige(l, w, h, vor);
    });
    wiedergabe(s, *bild, parameter(), &z, nullptr, schild);
}
