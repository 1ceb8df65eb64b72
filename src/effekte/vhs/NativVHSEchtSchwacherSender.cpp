/*
 * Models reception as one strength value per frame and derives the disturbance from it. weiter()
 * advances the tick, lets staerke() move drift and fade, then turns the strength into line jitter,
 * snow, contrast, hum and, when very weak, a roll. parameter() turns that plan into the playback's
 * noise, echo and vertical offset. The random draws here share the generator g, so adding,
 * dropping or reordering one changes the frames after it.
 */
#include "NativVHSEchtSchwacherSender.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "EffektSchritt.h"

namespace {
constexpr uint64_t kSenderSaat = 0x13875149093149E7ull;
}

void NativVHSEchtSchwacherSender::aktivieren() {
    NativVHSEchtBasis::aktivieren();
    drift = 0;
    fadeRest = 0;
    fadeTiefe = 0;
    rollen = 0;
    zittern.clear();
    g = NativVHSSaat((uint64_t{saat} << 32) ^ kSenderSaat ^ (static_cast<uint64_t>(tick) * 0x9E3779B9ull));
}

double NativVHSEchtSchwacherSender::staerke() {
    const double t = static_cast<double>(tick) / 30.0;
    // A random walk pulled back towards 0: 98.5 % of the old drift stays each frame, held within
    // +-0.3.
    drift = std::clamp(drift * 0.985 + 0.018 * normalWert(g), -0.3, 0.3);
    double v = 0.58 + 0.22 * std::sin(2 * M_PI * t / 9.1) + 0.12 * std::sin(2 * M_PI * t / 3.3 + 1.3) + drift;
    if (fadeRest <= 0 && g.gleich(0, 1) < 0.00625) {
        fadeRest = 20 + static_cast<int>(g.unter(50));
        fadeTiefe = g.gleich(0.35, 0.7);
    }
    if (fadeRest > 0) {
        --fadeRest;
        // Practically zero while fadeRest is 25 or more, so the dip lies in the last 24 frames and
        // is deepest around 12, where it takes off nearly all of fadeTiefe.
        v += std::sin(-M_PI * std::min(fadeRest / 25.0, 1.0)) * fadeTiefe;
    }
    return std::clamp(v, 0.0, 1.0);
}

NativVHSEchtSchwacherSender::Plan NativVHSEchtSchwacherSender::weiter(int breite, int hoehe) {
    // The same seed as in aktivieren() at tick 0, where the tick term is zero.
    if (tick == 0) g = NativVHSSaat((uint64_t{saat} << 32) ^ kSenderSaat);
    ++tick;
    Plan p{zeilenStandard(), staerke(), 0, 0};
    const double s = p.staerke, w = 1 - s;
    std::array<double, kZeilen> n{};
    for (double& x : n) x = normalWert(g);
    if (zittern.size() != static_cast<size_t>(kZeilen)) zittern.assign(n.begin(), n.end());
    const auto bei = [&](int i) { return n[static_cast<size_t>(std::clamp(i, 0, kZeilen - 1))]; };
    // The jitter is smoothed down the picture with weights 1 4 6 4 1, repeating the end lines, and
    // over time by keeping 60 % of the last frame.
    for (int i = 0; i < kZeilen; ++i)
        zittern[i] = static_cast<float>(
            0.6 * zittern[i] +
            0.4 * (bei(i - 2) + 4 * bei(i - 1) + 6 * bei(i) + 4 * bei(i + 1) + bei(i + 2)) / 16.0);
    const float A = static_cast<float>(w * w) * 0.012f * static_cast<float>(breite);
    p.chroma = std::clamp((s - 0.28) / 0.4, 0.0, 1.0);
    const double a = (7 * w + 2) / 255.0, phi = static_cast<double>(tick) * 0.09;
    const double schnee = std::pow(w, 1.6) * 0.95 + 0.06, f = 0.8 * s + 0.2, b = 10 * w + 3, c0 = (1 - f) * 0.463;
    for (int l = 0; l < kZeilen; ++l) {
        p.zeilen[3 * l] = {zittern[l] * A, static_cast<float>(schnee), static_cast<float>(f),
                           static_cast<float>(p.chroma)};
        const double n2 = normalWert(g);
        p.zeilen[3 * l + 1][2] =
            static_cast<float>(std::sin(2 * M_PI * l / kZeilen - phi) * a + n2 * b / 255.0 + c0);
    }
    if (s < 0.18) {
        const double H = hoehe;
        // The weaker the signal, the faster the roll: at s = 0.09 and H = 576 the picture moves
        // about 46 pixels further in this frame.
        rollen += ((0.18 - s) * 0.1 / 0.18 + 0.03) * H;
        if (rollen != 0 && hoehe >= 5) {
            const double aus = std::fmod(rollen, H);
            const int oben = static_cast<int>(aus / H * kZeilen);
            const int unten = std::min(static_cast<int>((H / 14 + aus) / H * kZeilen), kZeilen);
            for (int l = oben; l < unten; ++l) {
                p.zeilen[3 * l][2] = 0.15f;
                p.zeilen[3 * l][3] = 0;
                p.zeilen[3 * l + 1][2] = 0;
            }
            p.senkrecht = static_cast<float>(aus);
        }
    } else {
        // Once the strength is back at 0.18, the next roll starts from the unshifted picture.
        rollen = 0;
    }
    return p;
}

NativVHSEcht::Parameter NativVHSEchtSchwacherSender::parameter(const Plan& plan) {
    const double w = 1 - plan.staerke;
    NativVHSEcht::Parameter p = NativVHSEcht::bandStandard();
    p.chromaRauschen = static_cast<float>(0.03 + 0.06 * w * plan.chroma);
    p.kopfumschaltung = 0.6f;
    p.echo = static_cast<float>(0.12 + 0.2 * w);
    p.echoAbstand = 1.0f / 22.0f;
    p.senkrecht = plan.senkrecht;
    return p;
}

void NativVHSEchtSchwacherSender::rendern(EffektSchritt& s) {
    const Plan p = weiter(s.ziel.breite(), s.ziel.hoehe());
    wiedergabe(s, s.eingang, parameter(p), &p.zeilen);
}
