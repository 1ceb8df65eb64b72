/*
 * Alternates between phases of 150 ticks that show and record the live band and phases that play
 * the recording backwards. The ring and `rueckPos` carry the state across: forward frames append
 * and keep the position on the newest picture, rewind frames step back from there without adding
 * any. Both then share one kernel pass with noise bars and a display layer.
 */
#include "NativVHSVorspulen.h"

#include <algorithm>
#include <cmath>

#include "EffektSchritt.h"
#include "NativVHSEchtVorspulen.h"
#include "vhs_shader.h"

NativVHSVorspulen::NativVHSVorspulen() : NativVHSEffekt("VHS Vorspulen", std::make_unique<NativVHSEchtVorspulen>(&NativVHSVorspulen::anzeige)) {}

const Shadertext& NativVHSVorspulen::shader() const {
    static const Shadertext t = vhsShadertext({&shader::vhs::nvhsVS_haupt});
    return t;
}

void NativVHSVorspulen::aktivieren() {
    NativVHSEffekt::aktivieren();
    tick = 0;
    ring.zuruecksetzen();
    rueckPos = 0;
}

std::vector<Vier> NativVHSVorspulen::saetze(long long tick, int w, int h, float saat, bool vor, std::mt19937& zufall) {
    const int n = vor ? 3 : 2;
    const int e = h < 32 ? 1 : h / 32;
    const double scroll = std::fmod(0.6 * static_cast<double>(tick), static_cast<double>(h));
    std::vector<Vier> p{Vier{float(tick & 0xFFFFFF), saat, float(n), 0}};
    for (int i = 0; i < n; ++i) {
        // The bars are spread evenly and wrap at the bottom: for h = 240 and n = 3 their centres
        // start at 48, 128 and 208.
        const double c = std::fmod((i + 0.6) * h / n + scroll, static_cast<double>(h));
        const int N = static_cast<int>(c);
        // Floor and integer division make the range uneven when w is no multiple of 8: w = 350
        // gives -44 to 43.
        const int lo = static_cast<int>(std::floor(-w / 8.0)), hi = w / 8;
        const int shift = std::uniform_int_distribution<int>(lo, hi)(zufall);
        // The end row is exclusive, and bars are cut at the picture's edges.
        p.push_back(Vier{float(std::max(N - e, 0)), float(std::min(N + e + 1, h)), float(shift), 0});
    }
    return p;
}

void NativVHSVorspulen::anzeige(NativVHSLeinwand& l, int w, int h, bool vor) {
    if (w < 100 || h < 50) return;
    const int m = std::min(w, h);
    const int a = m < 132 ? 6 : m / 22;
    const int x0 = w - 6 * a;
    const int b = std::max(h / 10, a + 4);
    const std::array<double, 3> grau{235 / 255.0, 235 / 255.0, 235 / 255.0};
    // Winding forward puts the tip one size to the right of the base, rewinding mirrors it in the
    // same columns: with x0 = 260 and a = 10 the first triangle spans 260.5 to 270.5 either way.
    const double l1 = vor ? 1 : 0, d = vor ? a : -a;
    // Corners from the top edge: the tip on the centre line, the base a / 2 + 2 above and below it.
    for (const double versatz : {l1, l1 + 1.1}) {
        const double spitze = std::trunc(x0 + versatz * a) + 0.5;
        const double basis = std::trunc(x0 + versatz * a - d) + 0.5;
        NativVHSOSD::dreieck(l, {{{spitze, b + 0.5}, {basis, b - a / 2 - 2 + 0.5}, {basis, b + a / 2 + 2 + 0.5}}}, grau);
    }
    NativVHSOSD::text(l, "x5", x0 + std::trunc(2.4 * a), b + a / 2, std::max(m / 420.0, 0.4), grau, h, true);
}

void NativVHSVorspulen::original(EffektSchritt& s) {
    Textur* band = signal.rechnen(s, tick, 1.3f);
    if (!band) return s.durchreichen();
    const int w = band->breite(), h = band->hoehe();
    ring.groessePruefen(w, h);
    const bool vor = vorwaerts(tick);
    const Textur* zeigen = band;
    if (vor) {
        ring.anhaengen(s, *band);
        rueckPos = ring.anzahl - 1;
    } else {
        // With 150 pictures the position starts at 149, goes 146, 143 and so on to 2, then jumps
        // back to 149, one pass in 50 frames.
        rueckPos = rueckSchritt(rueckPos, ring.anzahl);
        // rueckPos counts from the oldest picture, so `anfang` turns it into a ring slot. With an
        // empty ring the live band is shown.
        if (ring.anzahl > 0) zeigen = &ring.bild((rueckPos + ring.anfang) % kRing);
    }
    const std::vector<Vier> p = saetze(tick, w, h, signal.saat, vor, zufall);
    const Textur* layer =
        osd.anfordern(vor ? "vor" : "zurueck", w, h, [vor](NativVHSLeinwand& l, int bw, int bh) { anzeige(l, bw, bh, vor); });
    Textur* aus = speicher.textur("aus", w, h);
    if (!aus || !layer) return s.durchreichen();
    const Puffer q = vhsPuffer(p);
    vhsRechnen(s, "nvhsVS_haupt", {zeigen, layer, aus}, {&q}, (w + kLauf - 1) / kLauf, h);
    vhsAusgeben(s, *aus, true);
}
