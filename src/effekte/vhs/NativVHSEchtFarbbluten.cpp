/*
 * Plays the input back with fixed, colour-heavy parameters and a line table that disturbs a moving
 * band in three of every 19 frames.
 */
#include "NativVHSEchtFarbbluten.h"

#include <algorithm>
#include <cmath>

#include "EffektSchritt.h"

void NativVHSEchtFarbbluten::rendern(EffektSchritt& s) {
    ++tick;
    const std::vector<Vier> z = zeilen(s.ziel.breite());
    wiedergabe(s, s.eingang, parameter(), &z);
}

std::vector<Vier> NativVHSEchtFarbbluten::zeilen(int) const {
    std::vector<Vier> z = zeilenStandard();
    if (tick % 19 <= 2) {
        const long long anfang = ((17 * tick) % 216) * kZeilen / 216;
        const long long ende = std::min<long long>(anfang, 548) + 28;
        for (long long l = anfang; l < ende; ++l) {
            z[3 * l + 1][0] = 1.3f;
            z[3 * l][3] = 2.0f;
        }
    }
    return z;
}

NativVHSEcht::Parameter NativVHSEchtFarbbluten::parameter() const {
    NativVHSEcht::Parameter p = NativVHSEcht::bandStandard();
    p.chromaRauschen = 0.04f;
    p.zeitbasis = 0.0009f;
    p.chromaVersatz = 0.018f;
    p.chromaTau = 3.5f;
    p.saettigung = 1.25f;
    p.nachziehen = 0.28f;
    p.chromaProben = 96;
    return p;
}
