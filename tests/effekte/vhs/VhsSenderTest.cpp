// "VHS Schwacher Sender": the strength, the records at the ends of its
// range, the jitter smoothing and the roll, and both kernels against a CPU
// version on a small band.

#include <gtest/gtest.h>

#include "GpuTestHilfen.h"
#include "NativVHSSchwacherSender.h"
#include "VhsReferenz.h"

namespace {

using SS = NativVHSSchwacherSender;
using vhs_ref::Bild;
using vhs_ref::F3;

Bild vhsSenderTestLesen(const Textur& t) { return Bild(t.auslesen()); }

// Applies the steps in a fixed order: echo, gain, noise, hum, colour noise, then the cut to whole
// values. p[0] holds a, the tick and the seed; p[1] the echo distance, the gain and the two luma
// noise sigmas; p[2] the hum height, colour gain, colour noise and hum phase. Most steps depend on
// the result before them, so they cannot be reordered.
Bild ssHaupt(const Bild& ein, const std::vector<Vier>& p) {
    const int w = ein.w, h = ein.h;
    Bild aus(w, h);
    const float a = p[0][0];
    // Seeds lie 64 apart so that the stream offsets 30 to 33 below stay inside one seed's range:
    // seed 11 gives 704 and uses 734 to 737, while seed 12 starts at 768.
    const uint32_t t = uint32_t(p[0][2]), k = uint32_t(p[0][3]) * 64u;
    const int echo = int(p[1][0]);
    auto nrm = [&](int i, int j, uint32_t s) { return vhs_ref::normal(uint32_t(i), uint32_t(j), t, k + s); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const F3 q = vhs_ref::u8(vhs_ref::ycc(ein.at(x, y)));
            float luma = q[0];
            // The first echo columns have no source pixel and keep their own luma. The two weights
            // sum to 1, so flat areas keep their brightness: 0.88 and 0.12 at a = 0, 0.68 and 0.32
            // at a = 1.
            if (w > echo && x >= echo) {
                const float e = vhs_ref::u8(vhs_ref::ycc(ein.at(x - echo, y)))[0];
                luma = luma * (1.0f - 0.12f - 0.2f * a) + e * (0.12f + 0.2f * a);
            }
            // Contrast shrinks towards 118, not towards black: with gain 0.2 a luma of 218 becomes
            // 138.
            luma = 118.0f + (luma - 118.0f) * p[1][1];
            // The luma noise has half as many columns as the picture and is stretched across,
            // while each row draws its own. The max keeps a band one pixel wide from having no
            // columns, and i1 stops at the last one.
            const int w2 = std::max(1, w / 2);
            const auto [i0, f] = vhs_ref::lin(x, w2, w);
            const int i1 = std::min(i0 + 1, w2 - 1);
            const float sn = nrm(i0, y, 30) + (nrm(i1, y, 30) - nrm(i0, y, 30)) * f;
            // Peaks above 1.9 get an extra push that grows with a: sn = 2.4 at a = 1 adds 30 on
            // top of the scaled noise.
            luma += sn * p[1][2] + std::max(sn - 1.9f, 0.0f) * 60.0f * a;
            // The column is fixed at 0, so a whole row shares one offset.
            luma += nrm(0, y, 31) * p[1][3];
            // One sine period spans the height, and the phase in p[2][3] moves it from tick to
            // tick.
            luma += std::sin(float(y) * 6.28318531f / float(h) - p[2][3]) * p[2][0];
            const int nw = std::max(1, w / 6), nh = std::max(1, h / 2);
            const auto [bx, fx] = vhs_ref::lin(x, nw, w);
            const auto [by, fy] = vhs_ref::lin(y, nh, h);
            const int bx1 = std::min(bx + 1, nw - 1), by1 = std::min(by + 1, nh - 1);
            float c[2];
            // Streams 32 and 33 keep the two colour channels independent. Both use the coarse grid
            // of w / 6 by h / 2 points, blended across first and then down.
            for (int z = 0; z < 2; ++z) {
                const uint32_t s = 32 + z;
                const float o = nrm(bx, by, s) + (nrm(bx1, by, s) - nrm(bx, by, s)) * fx;
                const float u = nrm(bx, by1, s) + (nrm(bx1, by1, s) - nrm(bx, by1, s)) * fx;
                c[z] = 128.0f + (q[1 + z] - 128.0f) * p[2][1] + (o + (u - o) * fy) * p[2][2];
            }
            F3 r{luma, c[0], c[1]};
            // The cut to whole values has to come before rgb, because fractions carried into the
            // conversion could round to a different pixel.
            for (float& v : r) v = std::floor(std::clamp(v, 0.0f, 255.0f));
            aus.at(x, y) = vhs_ref::u8(vhs_ref::rgb(r));
        }
    return aus;
}

// p holds the jitter width in pixels, a value not read here, the roll offset and the height of the
// dark bar. A negative offset means no roll and no bar.
Bild ssEnde(const Bild& ein, Vier p, const std::vector<float>& zittern) {
    const int w = ein.w, h = ein.h;
    Bild aus(w, h);
    const int off = int(p[2]), balken = int(p[3]);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Row y shows the row off lines above it, wrapping at the top: off = 3 and h = 30 put
            // source row 28 at y = 1.
            const int ys = off >= 0 ? vhs_ref::mod(y - off, h) : y;
            F3 v = ein.at(x, ys);
            if (p[0] > 0.3f) {
                // The jitter is looked up by source row, so it rolls along with the picture. floor
                // keeps the blend weight in 0..1 for shifts to the left too: -0.25 at x = 0 gives
                // fx = -1 and weight 0.75.
                const float sx = float(x) + zittern[ys] * p[0], fx = std::floor(sx);
                v = vhs_ref::u8(vhs_ref::mischen(ein.at(vhs_ref::mod(int(fx), w), ys),
                                                 ein.at(vhs_ref::mod(int(fx) + 1, w), ys), sx - fx));
            }
            // The bar starts at the seam, where source row 0 appears, and is cut off at the bottom
            // instead of wrapping.
            if (off >= 0 && y >= off && y < std::min(h, off + balken))
                for (float& c : v) c = vhs_ref::idiv(c, 5);
            aus.at(x, y) = v;
        }
    return aus;
}

}  // namespace

TEST(VhsSchwacherSender, SaetzeAnDenEnden) {
    // Full strength: gain 1, sigma 5, line sigma 3, hum 2, full colour, no colour noise, no jitter.
    auto p = SS::hauptSaetze(1.0, 40, 384, 11);
    EXPECT_EQ(p[0], (Vier{0, 1, 40, 11}));
    EXPECT_EQ(p[1], (Vier{17, 1, 5, 3}));
    EXPECT_FLOAT_EQ(p[2][0], 2);
    EXPECT_FLOAT_EQ(p[2][1], 1);
    EXPECT_FLOAT_EQ(p[2][2], 0);
    EXPECT_FLOAT_EQ(p[2][3], float(std::fmod(40 * 0.09, 2 * M_PI)));
    EXPECT_EQ(SS::endeSatz(1.0, 384, 288, -1), (Vier{0, 0, -1, 20}));
    // No strength: gain 0.2, sigma 67, line sigma 13, hum 9, grey, jitter 0.012 w.
    p = SS::hauptSaetze(0.0, 100, 21, 11);
    EXPECT_EQ(p[1][0], 1);
    EXPECT_FLOAT_EQ(p[1][1], 0.2f);
    EXPECT_FLOAT_EQ(p[1][2], 67);
    EXPECT_FLOAT_EQ(p[1][3], 13);
    EXPECT_FLOAT_EQ(p[2][0], 9);
    EXPECT_EQ(p[2][1], 0);
    // Colour noise is zero at both ends of the range, so it can show only in between.
    EXPECT_EQ(p[2][2], 0);
    EXPECT_FLOAT_EQ(p[2][3], float(std::fmod(9.0, 2 * M_PI)));
    const Vier e = SS::endeSatz(0.0, 384, 27, 3);
    EXPECT_FLOAT_EQ(e[0], 4.608f);
    EXPECT_EQ(e[1], 1);
    EXPECT_EQ(e[3], 2);
    // Colour fades between s = 0.28 and 0.68.
    EXPECT_FLOAT_EQ(SS::hauptSaetze(0.48, 0, 384, 0)[2][1], 0.5f);
}

TEST(VhsSchwacherSender, RollenUndZittern) {
    double summe = 0;
    // s = 0 rolls 0.13 h per frame; the offset is the whole part modulo h.
    EXPECT_EQ(SS::rollen(summe, 0.0, 100), 13);
    EXPECT_EQ(SS::rollen(summe, 0.0, 100), 26);
    for (int i = 0; i < 6; ++i) SS::rollen(summe, 0.0, 100);
    EXPECT_EQ(SS::rollen(summe, 0.0, 100), 17);  // 117 mod 100
    EXPECT_EQ(SS::rollen(summe, 0.09, 100), 25);  // + (0.5 x 0.1 + 0.03) x 100 = 8
    // At 0.18 the roll stops and the sum is cleared, so the next roll starts from the top again.
    EXPECT_EQ(SS::rollen(summe, 0.18, 100), -1);
    EXPECT_EQ(summe, 0);
    // Below 5 lines nothing rolls, though the amount accumulates.
    EXPECT_EQ(SS::rollen(summe, 0.0, 4), -1);
    // The sum counts rows, not fractions of the height: 0.13 x 4 = 0.52.
    EXPECT_DOUBLE_EQ(summe, 0.52);
    // Smoothing across lines with reflect-101 ends, in time 0.6 old + 0.4 new.
    const std::vector<float> n{1, 0, 0};
    auto z = SS::zittern({0, 0, 0}, n);
    // The blur weights are 1 4 6 4 1 over 16. Row 0 meets the single 1 once in the centre, row 1
    // once at weight 4, and row 2 twice at weight 1, directly and by reflection.
    EXPECT_FLOAT_EQ(z[0], 0.4f * 6 / 16);
    EXPECT_FLOAT_EQ(z[1], 0.4f * 4 / 16);
    EXPECT_FLOAT_EQ(z[2], 0.4f * 2 / 16);
    z = SS::zittern(z, {0, 0, 0});
    EXPECT_FLOAT_EQ(z[0], 0.6f * 0.4f * 6 / 16);
    // A new length starts from the fresh noise; one line is its own blur.
    EXPECT_EQ(SS::zittern({5, 5}, {2}), std::vector<float>{2});
    // The start value is the raw noise, not its blur, hence 0.6 x 1 for the old part.
    EXPECT_FLOAT_EQ(SS::zittern({}, n)[0], 0.6f + 0.4f * 6 / 16);
}

TEST(VhsSchwacherSender, StaerkeUndFade) {
    std::mt19937_64 g(5);
    SS::Empfang e;
    int fades = 0;
    for (long long t = 1; t <= 20000; ++t) {
        // Taken before the call, because the call that starts a fade also uses up its first frame;
        // lengths of 20..69 therefore show as 19..68.
        const bool lief = e.fadeRest > 0;
        const double s = SS::staerke(t, e, g);
        ASSERT_GE(s, 0.0);
        ASSERT_LE(s, 1.0);
        ASSERT_LE(std::abs(e.drift), 0.3);
        if (!lief && e.fadeRest > 0) {
            ++fades;
            EXPECT_GE(e.fadeRest, 19);
            EXPECT_LE(e.fadeRest, 68);
            EXPECT_GE(e.fadeTiefe, 0.35);
            EXPECT_LT(e.fadeTiefe, 0.7);
        }
    }
    // About one fade per 160 quiet frames (each lasts 20..69 frames).
    EXPECT_GT(fades, 40);
    EXPECT_LT(fades, 140);
    // A running fade draws nothing but the drift and dips by a half sine over its last 25 frames.
    std::mt19937_64 a(9), b(9);
    SS::Empfang lang{0, 40, 0.5}, kurz{0, 13, 0.5};
    const double s1 = SS::staerke(30, lang, a), s2 = SS::staerke(30, kurz, b);
    EXPECT_EQ(lang.fadeRest, 39);
    EXPECT_EQ(kurz.fadeRest, 12);
    // Tick and seeds are equal, so everything but the dip cancels. With 39 frames left the long
    // fade has not begun to dip, with 12 left the short one has.
    EXPECT_NEAR(s2 - s1, std::sin(-M_PI * 12 / 25.0) * 0.5, 1e-12);
    EXPECT_EQ(a(), b());
}

TEST(VhsSchwacherSender, WieReferenzMitRollenUndZittern) {
    Pruefstand p{nurEffekte<NativVHSSchwacherSender>()};
    auto* e = effektVon<NativVHSSchwacherSender>(p, "VHS Schwacher Sender");
    ASSERT_NE(e, nullptr);
    e->signal.saat = 21;
    e->zufall.seed(77);
    const BGRABild bild = testbild::verlauf(40, 30);
    for (int i = 0; i < 3; ++i) {
        // Frame 0 at full strength, then a deep fade: the picture rolls and jitters.
        if (i == 1) e->empfang = SS::Empfang{0, 10, 0.69};
        // Rendering advances the generator and the state, so all of it is copied first. The replay
        // must then draw in the effect's order: strength first, then one normal value per row.
        std::mt19937_64 kopie = e->zufall;
        SS::Empfang ek = e->empfang;
        double summe = e->rollSumme;
        const std::vector<float> alt = e->zitterLinien;
        const BGRABild aus = p.rendern(bild, {"VHS Schwacher Sender"}, i / 30.0);
        const double s = SS::staerke(e->tick, ek, kopie);
        std::vector<float> n(30);
        for (float& v : n) v = float(SS::normal(kopie));
        const auto z = SS::zittern(alt, n);
        EXPECT_EQ(z, e->zitterLinien);
        const int off = SS::rollen(summe, s, 30);
        if (i > 0) {
            EXPECT_LT(s, 0.18) << i;
            EXPECT_GE(off, 0) << i;
        }
        const Bild tief = vhsSenderTestLesen(e->signal.speicher.t.at("tief"));
        EXPECT_LE(vhs_ref::abstand(ssHaupt(tief, SS::hauptSaetze(s, e->tick, 40, e->signal.saat)),
                                   e->speicher.t.at("zwischen").auslesen()), 1) << i;
        const Vier ende = SS::endeSatz(s, 40, 30, off);
        // The second pass is fed the GPU's own intermediate picture, so a rounding step from the
        // first pass cannot add to its error.
        EXPECT_LE(vhs_ref::abstand(ssEnde(vhsSenderTestLesen(e->speicher.t.at("zwischen")), ende, z), aus), 1) << i;
    }
    // Equal seeds and state: identical bytes.
    e->aktivieren();
    e->zufall.seed(3);
    const BGRABild eins = p.rendern(bild, {"VHS Schwacher Sender"}, 1.0);
    e->aktivieren();
    e->zufall.seed(3);
    // The time differs from the first run on purpose: the bytes must follow from seed and state
    // alone.
    EXPECT_EQ(eins, p.rendern(bild, {"VHS Schwacher Sender"}, 1.1));
    EXPECT_FALSE(p.nativ.fehler().has_value()) << *p.nativ.fehler();
}
