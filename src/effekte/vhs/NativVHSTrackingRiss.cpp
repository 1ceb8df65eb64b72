/*
 * Works out the tear on the CPU and leaves the pixels to one kernel. The signal model yields the
 * band, plan turns tick and band size into line positions and offsets, and saetze packs them into
 * two records; without a band or an output texture the frame goes to durchreichen instead.
 */
#include "NativVHSTrackingRiss.h"

#include "EffektSchritt.h"
#include "NativVHSEchtTrackingRiss.h"
#include "vhs_shader.h"

NativVHSTrackingRiss::NativVHSTrackingRiss()
    : NativVHSEffekt("VHS Tracking-Riss", std::make_unique<NativVHSEchtTrackingRiss>()) {}

const Shadertext& NativVHSTrackingRiss::shader() const {
    static const Shadertext t = vhsShadertext({&shader::vhs::nvhsTR_haupt});
    return t;
}

NativVHSTrackingRiss::Plan NativVHSTrackingRiss::plan(long long tick, int w, int h, std::mt19937& zufall) {
    Plan p{};
    p.bh = h < 18 ? 2 : h / 9;
    // The cycle is h + bh long, so the band enters from above the picture and leaves below it:
    // with h = 90, bh is 10 and top steps by 5 from -10 to 85.
    p.top = static_cast<int>((5 * tick) % (h + p.bh)) - p.bh;
    p.a1 = w < 50 ? 2 : w / 25;
    p.a2 = w < 60 ? -1 : -(w / 60);
    p.riss = tick % 13 <= 2 ? std::uniform_int_distribution<int>(0, h - 1)(zufall) : -1;
    p.dicke = h < 90 ? 1 : h / 90;
    return p;
}

// Masking tick to 24 bits keeps it exact as a float.
std::vector<Vier> NativVHSTrackingRiss::saetze(const Plan& p, long long tick, float saat) {
    return {Vier{float(p.top), float(p.bh), float(p.a1), float(p.a2)},
            Vier{float(p.riss), float(p.dicke), float(tick & 0xFFFFFF), saat}};
}

void NativVHSTrackingRiss::original(EffektSchritt& s) {
    Textur* band = signal.rechnen(s, tick, 1.15f);
    if (!band) return s.durchreichen();
    const int w = band->breite(), h = band->hoehe();
    Textur* aus = speicher.textur("aus", w, h);
    if (!aus) return s.durchreichen();
    const Puffer p = vhsPuffer(saetze(plan(tick, w, h, zufall), tick, signal.saat));
    vhsRechnen(s, "nvhsTR_haupt", {band, aus}, {&p}, w, h);
    vhsAusgeben(s, *aus);
}
