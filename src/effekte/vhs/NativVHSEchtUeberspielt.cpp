/*
 * Mixes an older picture into the current one where a drifting field passes a threshold, then
 * plays the mix back with torn lines along the field's edges. Each frame goes into the ring first,
 * and the ring's entry 0 serves as the old picture. The drift field is built on the first frame
 * after a reset and must exist before plan() reads it on the CPU; the mix pass gets the same field
 * as a texture. plan() uses one scroll and threshold for the mix record and the line table, which
 * keeps ghost and tears together.
 */
#include "NativVHSEchtUeberspielt.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "EffektSchritt.h"
#include "Gpuprotokoll.h"

void NativVHSEchtUeberspielt::aktivieren() {
    NativVHSEchtBasis::aktivieren();
    ring.anfang = ring.anzahl = 0;
    // An empty texture makes rendern() rebuild the field, so a new seed takes effect.
    feldTextur = Textur();
}

std::vector<float> NativVHSEchtUeberspielt::raster() const {
    NativVHSSaat s((uint64_t{saat} * 0x2545F4914F6CDD1Dull) ^ 0x51u);
    std::vector<float> r(3 * 36);
    for (float& x : r) x = static_cast<float>(s.gleich(0, 1));
    return r;
}

NativVHSEchtUeberspielt::Plan NativVHSEchtUeberspielt::plan(int breite) const {
    Plan p{zeilenStandard(), {}, {}};
    NativVHSSaat g = zufall(0);
    // About 1.87 lines a frame: tick 100 gives 186. scroll stays below 576, so scroll + j fits the
    // field's 1152 rows without wrapping.
    const int scroll = static_cast<int>(0.7 * static_cast<double>(tick) * kZeilen / 216.0) % kZeilen;
    const float v = 0.62f - 0.22f * (0.5f * std::sin(0.021f * static_cast<float>(tick)) + 0.5f);
    p.satz = {static_cast<float>(kZeilen), static_cast<float>(scroll), v, static_cast<float>(tick % 65536)};
    std::array<float, kZeilen> m{};
    for (int j = 0; j < kZeilen; ++j) {
        const auto n = static_cast<float>(0.03 * normalWert(g));
        p.zeilen[3 * j + 1][3] = n;
        // Column 32, in the middle of the field, stands for the whole line.
        const float f = feld[static_cast<size_t>(scroll + j) * kFeldBreite + 32];
        m[j] = std::clamp((n + f - v) * 7.0f, 0.0f, 1.0f);
    }
    // With the factor 7 above, a step of about 0.03 in field plus noise near the threshold is
    // enough to count as an edge.
    for (int k = 0; k + 1 < kZeilen; ++k)
        if (std::fabs(m[k + 1] - m[k]) > 0.2f) p.kanten.push_back(k);
    // Shuffled before the cut, so the three kept edges are a random choice and not the topmost.
    if (p.kanten.size() > 3) {
        g.mischen(p.kanten);
        p.kanten.resize(3);
    }
    const auto W = static_cast<float>(breite);
    for (const int k : p.kanten) {
        // Edges less than 8 lines apart add up their shifts.
        for (int l = k; l < std::min(k + 8, kZeilen); ++l) p.zeilen[3 * l][0] += W / 40;
        p.zeilen[3 * k + 1][2] += 0.137f;
        const double a = g.gleich(0, 0.4);
        const double b = g.gleich(0.6, 1);
        p.zeilen[3 * k + 2] = {static_cast<float>(a), static_cast<float>(b), 0.5f, 0};
    }
    return p;
}

NativVHSEcht::Parameter NativVHSEchtUeberspielt::parameter() {
    NativVHSEcht::Parameter p = NativVHSEcht::bandStandard();
    p.lumaRauschen = 0.022f;
    p.dropouts = 0.0008f;
    return p;
}

void NativVHSEchtUeberspielt::rendern(EffektSchritt& s) {
    ++tick;
    const int W = s.ziel.breite(), H = s.ziel.hoehe();
    // Where the playback reads rows at their centres (then H <= 288: the ring frames have H rows), the
    // mix reads the old frame at its rows' centres too: the ring holds row textures.
    const NativVHSEcht::Parameter par = parameter();
    const bool zeilenweise = NativVHSEcht::zeilenGenau(par, H);
    ring.anhaengen(s, s.eingang, std::min(W, 320), std::min(H, 288), zeilenweise);
    const Textur* alt = ring.anzahl > 0 ? &ring.bild(0) : &s.eingang;
    if (!feldTextur) {
        std::vector<float> f = kubisch ? kubisch(raster(), 3, 36, kFeldBreite, kFeldHoehe) : std::vector<float>{};
        // plan() indexes the field unchecked, so a wrong size ends the frame here; the texture
        // stays empty and the next frame tries again.
        if (f.size() != static_cast<size_t>(kFeldBreite) * kFeldHoehe) {
            Gpuprotokoll::schreibe("VHS: Driftfeld fehlt");
            return s.durchreichen();
        }
        feld = std::move(f);
        Textur t = Textur::erzeugen({Texturformat::r16f, kFeldBreite, kFeldHoehe});
        if (!t) return s.durchreichen();
        std::vector<float> halb(feld.size());
        std::transform(feld.begin(), feld.end(), halb.begin(), halbGerundet);
        t.rohHochladen(halb.data());
        feldTextur = std::move(t);
    }
    Textur* misch = speicher.textur("misch", W, H, Texturformat::rgba16f);
    Textur* leinwand = speicher.textur("leinwand", W, H, Texturformat::r8);
    if (!misch || !leinwand) return s.durchreichen();
    // With a row texture as the old frame the mix also writes one for the playback.
    const bool altZeilen = alt->istZeilenfeld();
    Textur* mischZ =
        altZeilen ? speicher.textur("mischZ", TexturBeschreibung{Texturformat::rgba16f, W, H, 0, false, true}) : nullptr;
    if (altZeilen && !mischZ) return s.durchreichen();
    const Plan p = plan(W);
    const Puffer satz = vhsPuffer({p.satz});
    const Puffer zeilen = vhsPuffer(p.zeilen);
    vhsSatzBinden({&satz, &zeilen});
    vhsFlaechig(s, mischZ ? "nvhsEUE_mischZ" : "nvhsEUE_misch", {&s.eingang, alt, &feldTextur, misch, mischZ},
                *leinwand);
    wiedergabe(s, *misch, par, &p.zeilen, nullptr, nullptr, mischZ);
}
