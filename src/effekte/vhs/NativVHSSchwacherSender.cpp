/*
 * Simulates a drifting reception strength and turns it into the parameters and line offsets of two
 * GPU passes over the band picture. Strength, jitter and roll carry over from one step to the
 * next, and the second pass reads the picture the first one wrote. Activation clears the carried
 * values but does not reseed the random engine.
 */
#include "NativVHSSchwacherSender.h"

#include <algorithm>
#include <cmath>

#include "EffektSchritt.h"
#include "NativVHSEchtSchwacherSender.h"
#include "vhs_shader.h"

NativVHSSchwacherSender::NativVHSSchwacherSender()
    : NativVHSEffekt("VHS Schwacher Sender", std::make_unique<NativVHSEchtSchwacherSender>()) {}

const Shadertext& NativVHSSchwacherSender::shader() const {
    static const Shadertext t = vhsShadertext({&shader::vhs::nvhsSS_haupt, &shader::vhs::nvhsSS_ende, &shader::vhs::nvhsSS_endeRuhig});
    return t;
}

void NativVHSSchwacherSender::aktivieren() {
    NativVHSEffekt::aktivieren();
    empfang = Empfang{};
    tick = 0;
    rollSumme = 0;
    zitterLinien.clear();
}

double NativVHSSchwacherSender::normal(std::mt19937_64& zufall) {
    // Box-Muller transform; the lower bound keeps the logarithm finite.
    const double u1 = std::uniform_real_distribution<double>(0x1p-52, 1.0)(zufall);
    const double u2 = std::uniform_real_distribution<double>(0.0, 1.0)(zufall);
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
}

double NativVHSSchwacherSender::staerke(long long tick, Empfang& e, std::mt19937_64& zufall) {
    const double t = 2.0 * M_PI * static_cast<double>(tick) / 30.0;
    // The factor pulls the drift back towards 0, and the clamp limits its share of the strength to
    // 0.3 either way.
    e.drift = std::clamp(e.drift * 0.985 + normal(zufall) * 0.018, -0.3, 0.3);
    double s = 0.58 + 0.22 * std::sin(t / 9.1) + 0.12 * std::sin(t / 3.3 + 1.3) + e.drift;
    // The chance is drawn only while no fade runs, on average one start in 160 ticks; the fade
    // then lasts 20 to 69 ticks.
    if (e.fadeRest <= 0 && std::uniform_real_distribution<double>(0.0, 1.0)(zufall) < 0.00625) {
        e.fadeRest = 20 + std::uniform_int_distribution<int>(0, 49)(zufall);
        e.fadeTiefe = std::uniform_real_distribution<double>(0.35, 0.7)(zufall);
    }
    if (e.fadeRest > 0) {
        e.fadeRest -= 1;
        // The sine stays at about 0 while 25 or more ticks remain, so a long fade waits first. The
        // dip is deepest near 12 remaining ticks and returns to 0 at the end.
        s += std::sin(-M_PI * std::min(e.fadeRest / 25.0, 1.0)) * e.fadeTiefe;
    }
    return std::clamp(s, 0.0, 1.0);
}

std::vector<float> NativVHSSchwacherSender::zittern(std::vector<float> alt, const std::vector<float>& n) {
    const int h = static_cast<int>(n.size());
    // With no matching history the jitter starts from the fresh noise.
    if (alt.size() != n.size()) alt = n;
    // Mirrors an index at the borders without repeating the edge line: for h = 5, -2 becomes 2 and
    // 5 becomes 3. The clamp covers h = 2, where 3 reflects to -1.
    auto r101 = [h](int i) {
        if (h == 1) return 0;
        if (i < 0) i = -i;
        if (i >= h) i = 2 * h - 2 - i;
        return std::clamp(i, 0, h - 1);
    };
    for (int i = 0; i < h; ++i) {
        const double b = (n[r101(i - 2)] + 4.0 * n[r101(i - 1)] + 6.0 * n[i] + 4.0 * n[r101(i + 1)] +
                          static_cast<double>(n[r101(i + 2)])) / 16.0;
        // Writing in place is fine because the blur reads only n.
        alt[i] = static_cast<float>(0.6 * alt[i] + 0.4 * b);
    }
    return alt;
}

int NativVHSSchwacherSender::rollen(double& summe, double s, int h) {
    // Weaker means faster: s = 0.09 with h = 480 adds (0.05 + 0.03) * 480 = 38.4 lines a frame.
    // From 0.18 up the picture snaps back at once.
    if (s < 0.18)
        summe += ((0.18 - s) / 0.18 * 0.1 + 0.03) * h;
    else
        summe = 0;
    if (summe == 0 || h < 5) return -1;
    return static_cast<int>(static_cast<long long>(summe) % h);
}

std::vector<Vier> NativVHSSchwacherSender::hauptSaetze(double s, long long tick, int w, float saat) {
    const double a = 1.0 - s;
    // Colour is gone up to a strength of 0.28 and full from 0.68; 0.48 gives 0.5.
    const double sat = std::clamp((s - 0.28) / 0.4, 0.0, 1.0);
    // The tick is cut to 24 bits because a float holds whole numbers exactly only up to that size.
    return {Vier{float(a), float(s), float(tick & 0xFFFFFF), saat},
            Vier{float(w < 22 ? 1 : w / 22), float(0.2 + 0.8 * s), float(62.0 * std::pow(a, 1.6) + 5.0),
                 float(10.0 * a + 3.0)},
            Vier{float(7.0 * a + 2.0), float(sat), float(14.0 * a * sat),
                 float(std::fmod(static_cast<double>(tick) * 0.09, 2.0 * M_PI))}};
}

Vier NativVHSSchwacherSender::endeSatz(double s, int w, int h, int off) {
    const double a = 1.0 - s;
    // Grows with the square of the weakness: w = 720 and s = 0.5 give 2.16.
    const double menge = w * 0.012 * a * a;
    return Vier{float(menge), menge > 0.3 ? 1.0f : 0.0f, float(off), float(h < 28 ? 2 : h / 14)};
}

void NativVHSSchwacherSender::original(EffektSchritt& s) {
    // Runs before any early return, so the strength moves on even when the picture is just passed
    // through.
    const double st = staerke(tick, empfang, zufall);
    Textur* band = signal.rechnen(s, tick, 0.6f);
    if (!band) return s.durchreichen();
    const int w = band->breite(), h = band->hoehe();
    Textur* zwischen = speicher.textur("zwischen", w, h);
    Textur* aus = speicher.textur("aus", w, h);
    if (!zwischen || !aus) return s.durchreichen();
    std::vector<float> n(static_cast<size_t>(h));
    for (float& v : n) v = static_cast<float>(normal(zufall));
    zitterLinien = zittern(std::move(zitterLinien), n);
    const int off = rollen(rollSumme, st, h);
    const Puffer p = vhsPuffer(hauptSaetze(st, tick, w, signal.saat));
    // Rounded up so that a last partial run of pixels is covered: w = 721 needs 91 invocations.
    vhsRechnen(s, "nvhsSS_haupt", {band, zwischen}, {&p}, (w + kLauf - 1) / kLauf, h);
    const Vier ende = endeSatz(st, w, h, off);
    const Puffer q = vhsPuffer({ende});
    Puffer z = Puffer::erzeugen(std::max<size_t>(4, zitterLinien.size() * sizeof(float)));
    if (z) z.neuBeschreiben(zitterLinien.data(), zitterLinien.size() * sizeof(float));
    // The kernel used to decide on its float copy of the amount: so does the choice.
    vhsRechnen(s, ende[0] > 0.3f ? "nvhsSS_ende" : "nvhsSS_endeRuhig", {zwischen, aus}, {&q, &z}, w, h);
    vhsAusgeben(s, *aus, true);
}
