// "VHS Camcorder-Heimvideo": blur sizes, focus cycle, blink, the display
// texts at a fixed clock, the exposure follower and the passes against a
// CPU version on a small band.

#include <gtest/gtest.h>

#include "GpuTestHilfen.h"
#include "NativVHSCamcorder.h"
#include "VhsReferenz.h"

namespace {

using CC = NativVHSCamcorder;
using vhs_ref::Bild;
using vhs_ref::F3;

Bild vhsCamcorderTestLesen(const Textur& t) { return Bild(t.auslesen()); }

// Gaussian across (quer) or down over a float picture, reflect-101 borders.
Bild gauss(const Bild& ein, float sigma, int r, bool quer) {
    // The sum is divided by the total weight, so a flat picture keeps its value. With r = 0 the
    // single weight is 1 and the pass returns its input, provided sigma is not 0. Nothing is
    // rounded, so values keep their fractions from pass to pass.
    Bild aus(ein.w, ein.h);
    for (int y = 0; y < ein.h; ++y)
        for (int x = 0; x < ein.w; ++x) {
            F3 s{};
            float G = 0;
            for (int i = -r; i <= r; ++i) {
                const float g = std::exp(-float(i * i) / (2 * sigma * sigma));
                const F3& c = quer ? ein.at(vhs_ref::r101(x + i, ein.w), y) : ein.at(x, vhs_ref::r101(y + i, ein.h));
                for (int k = 0; k < 3; ++k) s[k] += c[k] * g;
                G += g;
            }
            for (int k = 0; k < 3; ++k) aus.at(x, y)[k] = s[k] / G;
        }
    return aus;
}

// CPU counterpart of the passes: blur across, gain, blur down, then the bloom from what exceeds
// 190, then tint and noise. p[0] holds sigma and radius of the focus blur followed by those of the
// bloom; p[1] holds tick and seed.
Bild ccReferenz(const Bild& tief, float gewinn, const std::vector<Vier>& p) {
    Bild a = gauss(tief, p[0][0], int(p[0][1]), true);
    // The gained values are not clamped here. A 200 at gain 1.5 becomes 300 and on a flat area
    // passes 110 on to the bloom, where a clamp to 255 would leave 65.
    for (F3& c : a.p)
        for (float& v : c) v *= gewinn;
    const Bild bild = gauss(a, p[0][0], int(p[0][1]), false);
    Bild hoch = bild;
    for (F3& c : hoch.p)
        for (float& v : c) v = std::max(v - 190.0f, 0.0f);
    const Bild hell = gauss(gauss(hoch, p[0][2], int(p[0][3]), true), p[0][2], int(p[0][3]), false);
    Bild aus(tief.w, tief.h);
    const uint32_t t = uint32_t(p[1][0]), k = uint32_t(p[1][1]) * 64u;
    const float tint[3] = {1.07f, 1.0f, 0.88f};
    for (int y = 0; y < tief.h; ++y)
        for (int x = 0; x < tief.w; ++x) {
            const float n = vhs_ref::ganz(-5, 5, x, y, t, k + 80);
            for (int c = 0; c < 3; ++c) {
                // The value is clamped and floored before the noise is added, so a blown-out area
                // still flickers: 300 becomes 255 and with noise -5 ends at 250. The second clamp
                // catches noise that leads outside the byte range.
                const float v = std::floor(std::clamp((bild.at(x, y)[c] + hell.at(x, y)[c] * 1.4f) * tint[c], 0.0f, 255.0f));
                aus.at(x, y)[c] = std::clamp(v + n, 0.0f, 255.0f);
            }
        }
    return aus;
}

// One step of the exposure follower on the CPU.
void folgen(float& gewinn, float& tempo, const Bild& b) {
    // The mean runs over all pixels and all three channels. For a mean of 25 the target is 118 /
    // 25 = 4.72, limited to 1.8; from gain 1 and speed 0 the first step gives speed 0.035 x 0.8 =
    // 0.028 and gain 1.028. The speed has to be updated first, from the old gain. Since it carries
    // over, the gain can swing past the target, up to 2.
    double s = 0;
    for (const F3& c : b.p) s += c[0] + c[1] + c[2];
    const float mittel = float(s / (3.0 * b.p.size()));
    const float ziel = std::clamp(118.0f / std::max(mittel, 8.0f), 0.6f, 1.8f);
    tempo = 0.86f * tempo + 0.035f * (ziel - gewinn);
    gewinn = std::clamp(gewinn + tempo, 0.5f, 2.0f);
}

int rot(const NativVHSLeinwand& l, int x, int y) { return l.rgba[(size_t(y) * l.breite + x) * 4]; }
int alpha(const NativVHSLeinwand& l, int x, int y) { return l.rgba[(size_t(y) * l.breite + x) * 4 + 3]; }

}  // namespace

TEST(VhsCamcorder, UnschaerfeFokusUndBlinken) {
    // These radii are half of 8 sigma + 1 after rounding to a whole number, without the remainder:
    // 1.0 gives 9 and 4, 1.8 gives 15.4, 15 and 7.
    EXPECT_EQ(CC::radius(1.0), 4);
    EXPECT_EQ(CC::radius(1.8), 7);
    EXPECT_EQ(CC::radius(384 / 90.0), 17);
    EXPECT_EQ(CC::radius(0.8), 3);  // 7.4 -> 7 -> 3
    EXPECT_EQ(CC::radius(0.9375), 4);  // 8.5 rounds away from zero to 9
    // Focus 0.3 still counts as sharp: the radius is 0, and sigma is set to 1, which keeps the
    // Gaussian's divisor away from 0.
    auto p = CC::saetze(0.3, 7, 384, 288, 2);
    EXPECT_EQ(p[0][0], 1);
    EXPECT_EQ(p[0][1], 0);
    EXPECT_FLOAT_EQ(p[0][2], 384 / 90.0f);
    EXPECT_EQ(p[0][3], 17);
    EXPECT_EQ(p[1], (Vier{7, 2, 0, 0}));
    p = CC::saetze(1.2, 7, 384, 288, 2);
    EXPECT_FLOAT_EQ(p[0][0], 1.2f);
    EXPECT_EQ(p[0][1], 5);
    p = CC::saetze(1.2, 7, 60, 4, 2);  // smaller side below 5: no blur at all
    EXPECT_EQ(p[0][1], 0);
    EXPECT_EQ(p[0][3], 0);
    // The bloom sigma is a ninetieth of the width but at least 1; here 45 / 90 would give 0.5.
    EXPECT_EQ(CC::saetze(1.0, 0, 45, 30, 0)[0][2], 1.0f);
    // Focus cycle: soft from frame 60..62 on, sharp again 4 to 8 frames after 85.
    for (uint32_t seed = 0; seed < 20; ++seed) {
        std::mt19937 g(seed);
        double f = 0, z = 0;
        int an = -1, aus = -1;
        for (long long t = 1; t <= 150; ++t) {
            CC::fokusSchritt(t, f, z, g);
            // The first frame above 0.3 marks the start of the soft stretch, and the first one
            // back at or below it marks the end. 0.3 is the value that saetze still treats as
            // sharp.
            if (f > 0.3 && an < 0) an = int(t);
            if (an > 0 && f <= 0.3 && aus < 0) aus = int(t);
        }
        EXPECT_GE(an, 60);
        EXPECT_LE(an, 62);
        EXPECT_GE(aus, 89);
        EXPECT_LE(aus, 93);
    }
    // The dot is lit for 18 frames and dark for 18; the frames tested lie at the edges of these
    // stretches.
    for (long long t : {1, 17, 36, 53}) EXPECT_TRUE(CC::rec(t)) << t;
    for (long long t : {18, 35, 54, 71}) EXPECT_FALSE(CC::rec(t)) << t;
}

TEST(VhsCamcorder, AnzeigeZurFestenUhrzeit) {
    // tm_mon counts from 0, so 11 is December. tm_year stays 0 here, yet the text reads 1994: the
    // year does not come from the clock.
    std::tm z{};
    z.tm_mon = 11;
    z.tm_mday = 15;
    z.tm_hour = 9;
    z.tm_min = 5;
    z.tm_sec = 3;
    EXPECT_EQ(CC::texte(z), (std::pair<std::string, std::string>{"DEC 15 1994", "09:05:03"}));
    z.tm_mon = 0;
    z.tm_mday = 2;
    z.tm_hour = 23;
    EXPECT_EQ(CC::texte(z).first, "JAN 02 1994");
    EXPECT_EQ(CC::texte(z).second, "23:05:03");
    ASSERT_FALSE(NativVHSOSD::schriftFehler().has_value()) << *NativVHSOSD::schriftFehler();
    // 384 x 288: margin 12, line step 20, dot radius 6 with its top-left at (12.5, 12.5).
    NativVHSLeinwand l{384, 288, std::vector<uint8_t>(384 * 288 * 4, 0)};
    CC::anzeige(l, 384, 288, "DEC 15 1994", "09:05:03", true);
    // The dot covers 12.5 to 24.5 in both directions, so 18 lies near its centre while columns 11
    // and 26 are outside.
    EXPECT_EQ(alpha(l, 18, 18), 255);
    EXPECT_EQ(rot(l, 18, 18), 230);
    EXPECT_EQ(alpha(l, 11, 18), 0);
    EXPECT_EQ(alpha(l, 26, 18), 0);
    int rec = 0, datum = 0, uhr = 0;
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 384; ++x) {
            if (alpha(l, x, y) == 0) continue;
            if (y < 30 && x >= 28) ++rec;  // "REC" from x = 30, baseline 24
            if (y > 240 && y <= 256) ++datum;  // baseline 256
            if (y > 260 && y <= 276) ++uhr;  // baseline 276
        }
    EXPECT_GT(rec, 30);
    EXPECT_GT(datum, 60);
    EXPECT_GT(uhr, 60);
    NativVHSLeinwand ohne{384, 288, std::vector<uint8_t>(384 * 288 * 4, 0)};
    CC::anzeige(ohne, 384, 288, "DEC 15 1994", "09:05:03", false);
    EXPECT_EQ(alpha(ohne, 18, 18), 0);
    // On a canvas of 99 x 60 nothing is drawn, and all bytes stay 0.
    NativVHSLeinwand klein{99, 60, std::vector<uint8_t>(99 * 60 * 4, 0)};
    CC::anzeige(klein, 99, 60, "DEC 15 1994", "09:05:03", true);
    EXPECT_EQ(std::count(klein.rgba.begin(), klein.rgba.end(), 0), long(klein.rgba.size()));

    // In the effect: the key from the injected clock, redrawn at the blink and when the second changes.
    Pruefstand p{nurEffekte<NativVHSCamcorder>()};
    auto* e = effektVon<NativVHSCamcorder>(p, "VHS Camcorder-Heimvideo");
    ASSERT_NE(e, nullptr);
    std::time_t jetzt = 787488303;  // some second in December 1994
    // The lambda captures jetzt by reference, so raising it further down moves the effect's clock
    // without a new assignment.
    e->uhrzeit = [&] { return jetzt; };
    std::tm lokal{};
    localtime_r(&jetzt, &lokal);
    const auto [d, u] = CC::texte(lokal);
    const BGRABild bild = testbild::verlauf(120, 60);
    p.rendern(bild, {"VHS Camcorder-Heimvideo"}, 0.0);  // the first frame after activation: T = 1
    EXPECT_EQ(e->tick, 1);
    EXPECT_EQ(e->osd.schluessel, d + u + "R");
    // The next frame is T = 17, the last one with the dot lit. The key stays the same, so the
    // display is not drawn again.
    e->tick = 16;
    p.rendern(bild, {"VHS Camcorder-Heimvideo"}, 0.02);
    EXPECT_EQ(e->osd.gezeichnet, 1);
    p.rendern(bild, {"VHS Camcorder-Heimvideo"}, 0.04);
    EXPECT_EQ(e->osd.schluessel, d + u);  // T = 18: the dot goes out
    EXPECT_EQ(e->osd.gezeichnet, 2);
    p.rendern(bild, {"VHS Camcorder-Heimvideo"}, 0.08);
    EXPECT_EQ(e->osd.gezeichnet, 2);
    jetzt += 1;
    p.rendern(bild, {"VHS Camcorder-Heimvideo"}, 0.12);
    EXPECT_EQ(e->osd.gezeichnet, 3);
}

TEST(VhsCamcorder, BelichtungUndDurchgaengeWieReferenz) {
    Pruefstand p{nurEffekte<NativVHSCamcorder>()};
    auto* e = effektVon<NativVHSCamcorder>(p, "VHS Camcorder-Heimvideo");
    ASSERT_NE(e, nullptr);
    e->signal.saat = 14;
    float gewinn = 1, tempo = 0;
    // A dark picture: the gain swings up, never above 2.
    const BGRABild dunkel = testbild::flach(40, 30, 20, 25, 30);
    for (int i = 0; i < 12; ++i) {
        // Current focus and target are set together so that the follower does not pull the value
        // back at once. Frame 0 therefore compares the sharp path, and frames 10 and 11 the soft
        // one.
        if (i == 6) e->fokus = e->fokusZiel = 1.2;  // soft focus for the rest
        const BGRABild aus = p.rendern(dunkel, {"VHS Camcorder-Heimvideo"}, i / 30.0);
        const Bild tief = vhsCamcorderTestLesen(e->signal.speicher.t.at("tief"));
        // The CPU follower has to step on each frame, including those whose picture is not
        // compared, because gain and speed build on the previous frame.
        folgen(gewinn, tempo, tief);
        float z[2] = {0, 0};
        ASSERT_TRUE(e->zustand.lesen(z, sizeof z));
        EXPECT_NEAR(z[0], gewinn, 1e-4f) << i;
        EXPECT_NEAR(z[1], tempo, 1e-4f) << i;
        EXPECT_LE(z[0], 2.0f);
        if (i == 0 || i >= 10) {
            // The reference takes the gain read back from the GPU, so a tiny difference between
            // the two followers does not count as a picture error.
            EXPECT_LE(vhs_ref::abstand(ccReferenz(tief, z[0], CC::saetze(e->fokus, e->tick, 40, 30, 14)), aus), 1) << i;
        }
    }
    EXPECT_GT(gewinn, 1.5f);
    // Bright areas bloom: a white square on grey.
    BGRABild hell = testbild::flach(40, 30, 120, 120, 120);
    for (int y = 10; y < 20; ++y)
        for (int x = 15; x < 25; ++x)
            for (int c = 0; c < 3; ++c) hell.pixel(x, y)[c] = 255;
    const BGRABild aus = p.rendern(hell, {"VHS Camcorder-Heimvideo"}, 1.0);
    float z[2];
    ASSERT_TRUE(e->zustand.lesen(z, sizeof z));
    EXPECT_LE(vhs_ref::abstand(ccReferenz(vhsCamcorderTestLesen(e->signal.speicher.t.at("tief")), z[0],
                                          CC::saetze(e->fokus, e->tick, 40, 30, 14)), aus), 1);
    // aktivieren starts from gain 1; equal seeds and tick give equal bytes.
    e->aktivieren();
    // The state buffer is gone after aktivieren, so the next frame cannot inherit gain or speed
    // from the bright picture.
    EXPECT_FALSE(e->zustand);
    const BGRABild eins = p.rendern(hell, {"VHS Camcorder-Heimvideo"}, 2.0);
    EXPECT_EQ(e->tick, 1);
    e->aktivieren();
    EXPECT_EQ(eins, p.rendern(hell, {"VHS Camcorder-Heimvideo"}, 2.1));
    EXPECT_FALSE(p.nativ.fehler().has_value()) << *p.nativ.fehler();
}
