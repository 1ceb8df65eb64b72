/*
 * Uses mould masks to make the playback drop out. The raw masks are made once per band size and
 * kept as slices of one texture; each frame picks a slice by its tick, blurs it across and then
 * down, and hands the result to the playback. The input goes into the playback directly, without
 * an edited line table. If masks or textures cannot be had, the input is passed through.
 */
#include "NativVHSEchtVerschimmelt.h"

#include <algorithm>

#include "EffektSchritt.h"
#include "Gpuprotokoll.h"
#include "NativVHSCamcorder.h"
#include "NativVHSVerschimmelt.h"

Vier NativVHSEchtVerschimmelt::satz(int bandBreite) const {
    // The blur grows with the band, but sigma stays at least 1: a band 720 wide gives 4.5, one 100
    // wide gives 1.
    const double sigma = std::max(bandBreite / 160.0, 1.0);
    // The same radius rule as the effect, for the same softening kernels.
    return {static_cast<float>(tick % kMasken), static_cast<float>(sigma),
            static_cast<float>(NativVHSCamcorder::radius(sigma)), 0};
}

NativVHSEcht::Parameter NativVHSEchtVerschimmelt::parameter() {
    NativVHSEcht::Parameter p = NativVHSEcht::bandStandard();
    p.lumaRauschen = 0.03f;
    p.chromaRauschen = 0.045f;
    p.zeitbasis = 0.0014f;
    p.saettigung = 0.72f;
    p.schwarz = 0.06f;
    p.dropouts = 0.002f;
    p.farbphase = 0.08f;
    p.maskenSchritt = 0.006f;
    return p;
}

void NativVHSEchtVerschimmelt::rendern(EffektSchritt& s) {
    ++tick;
    const int W = s.ziel.breite(), H = s.ziel.hoehe();
    const auto [bw, bh] = NativVHS::bandGroesse(W, H);
    if (!masken || !masken.passt(bw, bh)) {
        // Dropped first, so a failure below leaves it empty and the next frame tries again.
        masken = Textur();
        const std::vector<std::vector<uint8_t>> roh =
            rohMasken ? rohMasken(bw, bh, kMaskenSaat) : std::vector<std::vector<uint8_t>>{};
        const size_t flaeche = static_cast<size_t>(bw) * bh;
        // The slices are uploaded from bare pointers, so the count and each mask's size must be
        // right beforehand.
        const bool gut = roh.size() == static_cast<size_t>(kMasken) &&
                         std::all_of(roh.begin(), roh.end(), [&](const auto& m) { return m.size() == flaeche; });
        if (!gut) {
            Gpuprotokoll::schreibe("VHS: Schimmelmasken fehlen");
            return s.durchreichen();
        }
        Textur t = Textur::erzeugen({Texturformat::r8, bw, bh, kMasken});
        if (!t) return s.durchreichen();
        for (int i = 0; i < kMasken; ++i) t.rohHochladen(roh[static_cast<size_t>(i)].data(), i);
        masken = std::move(t);
        // Must stay in step with the texture, as the blur's ranges are worked out from it.
        maskenSpalten = NativVHSVerschimmelt::spalten(roh, bw, bh);
    }
    Textur* a = speicher.textur("a", bw, bh, Texturformat::r32f);
    Textur* maske = speicher.textur("maske", bw, bh, Texturformat::r32f);  // the softening kernel writes r32f
    if (!a || !maske) return s.durchreichen();
    if (speicher.neuGemacht()) {
        // Never read undefined content, should the softening kernels be missing.
        const std::vector<float> null(static_cast<size_t>(bw) * bh, 0.0f);
        maske->rohHochladen(null.data());
    }
    const Vier sz = satz(bw);
    const Puffer p = vhsPuffer({sz});
    const Puffer b = vhsPuffer(
        NativVHSVerschimmelt::bereiche(maskenSpalten, static_cast<int>(sz[0]), bw, bh, static_cast<int>(sz[2])));
    // The blurs give each invocation a run of kLauf pixels along the blur.
    constexpr int lauf = NativVHSVerschimmelt::kLauf;
    vhsSatzBinden({&p, &b});
    // Rounded up, so a last run shorter than kLauf is still covered.
    vhsRechnen(s, "nvhsVM_weichH", {&masken, a}, {}, (bw + lauf - 1) / lauf, bh);
    vhsRechnen(s, "nvhsVM_weichV", {a, &masken, maske}, {}, bw, (bh + lauf - 1) / lauf);
    vhsSatzBinden({nullptr, nullptr});
    wiedergabe(s, s.eingang, parameter(), nullptr, maske);
}
