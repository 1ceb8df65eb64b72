/*
 * Freezes the picture by keeping a copy of the input and playing that copy back instead of the
 * live frame. Each frame first decides whether the copy must be renewed, then advances the tick
 * and builds the line table and jump for it. The playback joins the held copy, the table and the
 * overlay. Without a texture for the copy the input is passed through.
 */
#include "NativVHSEchtPause.h"

#include <algorithm>
#include <cmath>

#include "EffektSchritt.h"

void NativVHSEchtPause::aktivieren() {
    NativVHSEchtBasis::aktivieren();
    // Forces a fresh copy on the next frame, whatever the tick is.
    gehalten = false;
}

NativVHSEchtPause::Plan NativVHSEchtPause::plan(int breite, int hoehe) const {
    Plan p{zeilenStandard(), 0.0f};
    NativVHSSaat r = zufall(0);
    const double W = breite;
    const double a = r.gleich(0.5, 1.0);
    const long long m = (8 * tick) % 620;
    for (long long l = std::max(m - 66, 0LL); l < std::min(m + 22, static_cast<long long>(kZeilen)); ++l) {
        const double x = static_cast<double>(l - m + 66) / 88.0;
        const double s = x > 0 && x < 1 ? std::sin(M_PI * x) : 0.0;
        const double q = s * s;
        p.zeilen[3 * l] = {static_cast<float>(q * a * W / 35), static_cast<float>(q), static_cast<float>(1 - 0.55 * q),
                           static_cast<float>(1 - q)};
        p.zeilen[3 * l + 1][1] = static_cast<float>(40 * q);
        p.zeilen[3 * l + 1][2] = static_cast<float>(0.22 * q);
    }
    if (r.gleich(0, 1) < 0.15) {
        const float sprung = 2.0f * static_cast<float>(hoehe) / 576.0f;
        p.senkrecht = r.gleich(0, 1) < 0.5 ? sprung : -sprung;
    }
    return p;
}

NativVHSEcht::Parameter NativVHSEchtPause::parameter(float senkrecht) {
    NativVHSEcht::Parameter p = NativVHSEcht::bandStandard();
    p.zeitbasis = 0.0014f;
    p.halbbild = true;
    p.senkrecht = senkrecht;
    return p;
}

void NativVHSEchtPause::anzeige(NativVHSLeinwand& l, int w, int h) {
    const auto [bw, bh] = NativVHS::bandGroesse(w, h);
    if (bw < 100 || bh < 50) return;
    const double k = static_cast<double>(w) / bw;
    // The 0.45 floor applies in band pixels; k then turns the size into target pixels.
    const double skala = std::max(std::min(bw, bh) / 800.0, 0.45) * k;
    const double x = (bw < 150 ? 5 : bw / 30) * k, y = (bh < 240 ? 20 : bh / 12) * k;
    NativVHSOSD::text(l, "PAUSE  II", x, y, skala, {230 / 255.0, 230 / 255.0, 230 / 255.0}, h, false);
}

void NativVHSEchtPause::rendern(EffektSchritt& s) {
    const Textur& ein = s.eingang;
    Textur* stand = speicher.textur("stand", ein.breite(), ein.hoehe(), ein.format());
    // A remade texture holds nothing yet: it takes the current frame too.
    if (stand && (!gehalten || tick % 75 == 0 || speicher.neuGemacht())) {
        s.kopieren(ein, *stand);
        gehalten = true;
    }
    ++tick;
    if (!stand) return s.durchreichen();
    const int W = s.ziel.breite(), H = s.ziel.hoehe();
    const Plan p = plan(W, H);
    const Textur* schild = osd.anfordern("pause", W, H, anzeige);
    wiedergabe(s, *stand, parameter(p.senkrecht), &p.zeilen, nullptr, schild);
}
