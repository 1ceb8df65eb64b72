/*
 * Ages the picture like a much-copied tape. Each frame first advances the tick, because both the
 * line table and the playback settings ask stoss() about it, so a burst shows in both at once.
 * Only then does the playback run over the input.
 */
#include "NativVHSEchtKopierkassette.h"

#include <algorithm>
#include <cmath>

#include "EffektSchritt.h"

void NativVHSEchtKopierkassette::rendern(EffektSchritt& s) {
    ++tick;
    const std::vector<Vier> z = zeilen(s.ziel.breite());
    wiedergabe(s, s.eingang, parameter(), &z);
}

bool NativVHSEchtKopierkassette::stoss() const { return tick % 27 <= 3; }

std::vector<Vier> NativVHSEchtKopierkassette::zeilen(int breite) const {
    std::vector<Vier> z = zeilenStandard();
    if (stoss()) {
        const double W = breite;
        for (int l = 528; l < kZeilen; ++l) {
            const int i = l - 528;
            z[3 * l][0] = static_cast<float>(i * (W / 45) / 48 + W / 90);
            z[3 * l][1] = 0.2f;
        }
    }
    return z;
}

NativVHSEcht::Parameter NativVHSEchtKopierkassette::parameter() const {
    NativVHSEcht::Parameter p = NativVHSEcht::bandStandard();
    p.lumaUnschaerfe = 3;
    p.peaking = 0.75f;
    p.lumaRauschen = 0.04f;
    p.chromaRauschen = 0.07f;
    p.zeitbasis = 0.0018f;
    p.chromaVersatz = 0.008f;
    p.chromaTau = 1.7f;
    p.saettigung = 0.62f;
    p.schwarz = 0.07f;
    p.kopfumschaltung = stoss() ? 3.5f : 1.0f;
    p.dropouts = 0.0018f;
    p.echo = 0.13f;
    p.echoAbstand = 0.011f;
    p.farbphase = 0.1f;
    p.knie = 0.8f;
    return p;
}
