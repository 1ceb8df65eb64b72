/*
 * Makes pictures within the size limit and blends one over another on the CPU, byte by byte on
 * premultiplied colours.
 */
#include "BGRABild.h"

std::shared_ptr<BGRABild> neuerBGRAPuffer(int breite, int hoehe) {
    if (breite < 1 || hoehe < 1 || breite > kBildGrenze || hoehe > kBildGrenze) return nullptr;
    return std::make_shared<BGRABild>(breite, hoehe);
}

void ueberlagern(BGRABild& ziel, const BGRABild& quelle) {
    // Pictures of different size leave `ziel` unchanged; the loop below relies on equal lengths.
    if (ziel.breite != quelle.breite || ziel.hoehe != quelle.hoehe) return;
    const size_t n = quelle.daten.size();
    const uint8_t* q = quelle.daten.data();
    uint8_t* z = ziel.daten.data();
    for (size_t i = 0; i < n; i += 4) {
        const unsigned a = q[i + 3];
        if (a == 255) {
            z[i] = q[i]; z[i + 1] = q[i + 1]; z[i + 2] = q[i + 2]; z[i + 3] = 255;
        } else if (a != 0) {
            for (size_t k = 0; k < 4; ++k) {
                // d * (255 - a) / 255, rounded, plus the premultiplied source.
                const unsigned d = z[i + k] * (255u - a);
                // With z = 200, a = 128 and q = 60: d = 25400, (25400 + 127) / 255 = 100, r = 160.
                // The clamp matters when a colour byte exceeds its alpha, as the sum can then pass
                // 255.
                const unsigned r = q[i + k] + (d + 127u) / 255u;
                z[i + k] = static_cast<uint8_t>(r > 255u ? 255u : r);
            }
        }
    }
}
