/*
 * Draws a tracking tear that wanders down the picture. The tick is advanced first, and the tear's
 * top line and the noise bursts follow from it. zeilen() edits a standard line table in three
 * passes (tear with recovery, struck lines, burst), and the playback applies it to the input. The
 * passes share one generator, so their order decides the random values.
 */
#include "NativVHSEchtTrackingRiss.h"

#include <algorithm>
#include <cmath>

#include "EffektSchritt.h"

void NativVHSEchtTrackingRiss::rendern(EffektSchritt& s) {
    ++tick;
    const std::vector<Vier> z = zeilen(s.ziel.breite());
    wiedergabe(s, s.eingang, parameter(), &z);
}

std::vector<Vier> NativVHSEchtTrackingRiss::zeilen(int breite) const {
    std::vector<Vier> z = zeilenStandard();
    NativVHSSaat g = zufall(0);
    const double W = breite;
    const long long a = (13 * tick) % 704 - 64;
    for (int l = 0; l < kZeilen; ++l) {
        Vier& z0 = z[3 * l];
        Vier& z1 = z[3 * l + 1];
        const double c = g.gleich(-0.12, 0.12);
        const double e = static_cast<double>(l - a) / 64.0;
        if (e >= 0 && e < 1) {
            const double v = e == 0 ? c : c + std::sin(M_PI * e);
            const double n = normalWert(g);
            const double h = std::max(v, 0.0);
            z0[0] = static_cast<float>((0.5 * h + 0.5) * W / 25 + n * 0.012 * W * h);
            z0[1] = static_cast<float>(0.55 * h);
            z0[2] = static_cast<float>(1 - 0.2 * h);
            z1[1] = static_cast<float>(150 * h);
        } else if (e >= 1 && e < 2) {
            const double e2 = e - 1;
            const double t = e2 > 0 && e2 < 1 ? 0.5 * std::sin(M_PI * e2) : 0.0;
            const double h = std::max(0.5 * c + t, 0.0);
            z0[0] = static_cast<float>(-W * h / 60);
            z0[1] = static_cast<float>(0.2 * h);
            z1[1] = static_cast<float>(20 * h);
        }
    }
    for (long long l = a; l <= a + 1; ++l) {
        // Near either end one or both struck lines lie outside the table.
        if (l < 0 || l >= kZeilen) continue;
        const double anfang = g.gleich(0, 0.25);
        const double ende = g.gleich(0.7, 1);
        z[3 * l + 2] = {static_cast<float>(anfang), static_cast<float>(ende), 0.9f, 0};
    }
    if (tick % 13 <= 2) {
        const int s = static_cast<int>(g.unter(kZeilen));
        for (int l = s; l < std::min(s + 6, kZeilen); ++l) {
            z[3 * l][1] = 1.2f;
            z[3 * l][2] = 0.4f;
            // Added, not set, so a burst inside the tear keeps the tear's shift.
            z[3 * l][0] += static_cast<float>(g.gleich(-0.03, 0.03) * W);
        }
    }
    return z;
}

NativVHSEcht::Parameter NativVHSEchtTrackingRiss::parameter() const {
    NativVHSEcht::Parameter p = NativVHSEcht::bandStandard();
    p.lumaRauschen = 0.026f;
    p.zeitbasis = 0.0016f;
    p.kopfumschaltung = 1.4f;
    p.dropouts = 0.0008f;
    return p;
}
