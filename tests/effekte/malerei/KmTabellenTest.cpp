// The painterly family's CPU side, without GL: analysis sizes, the order of
// the edge-preserving passes, the picture scale, option positions, the oil
// painting's sample table and each member's per-frame numbers.

#include <gtest/gtest.h>

#include <cmath>

#include "KmAnalyse.h"
#include "KmEffekt.h"
#include "NativAquarell.h"
#include "NativBleistiftskizze.h"
#include "NativComic.h"
#include "NativKirchenfenster.h"
#include "NativOelgemaelde.h"
#include "NativPointillismus.h"
#include "NativPopArt.h"
#include "Videoeffekte.h"

namespace {

// Checks, on fixed numbers and without a GPU, the arithmetic the painterly effects hand to their
// shaders. The first tests cover the shared helpers for texture sizes, pass order, scale and
// options; the later ones call the static plan functions, which turn a picture height and two
// option positions into radii, blur widths and output values. The tests share no state, so a
// changed constant fails just where its number is expected.
TEST(KmTabellen, Analysegroesse) {
    const struct {
        int b, h, teiler, ab, ah;
    } faelle[] = {
        {1, 1, 2, 1, 1},       {1, 1, 4, 1, 1},      {1920, 1080, 2, 960, 540}, {1920, 1080, 4, 480, 270},
        {384, 288, 2, 192, 144}, {384, 288, 4, 96, 72}, {5, 3, 2, 3, 2},           {5, 3, 4, 2, 1},
    };
    // Sizes round up, so no side shrinks to zero: 5 / 2 gives 3, 3 / 4 gives 1, and a 1x1 picture
    // stays 1x1 with either divisor.
    for (const auto& f : faelle) {
        const auto [b, h] = KmAnalyse::groesse(f.b, f.h, f.teiler);
        EXPECT_EQ(b, f.ab) << f.b << "x" << f.h << "/" << f.teiler;
        EXPECT_EQ(h, f.ah) << f.b << "x" << f.h << "/" << f.teiler;
    }
}

// The order is fixed from the end: the last pass must write the named texture, and the targets
// alternate backwards from there, since a pass can't read the texture it writes. An odd count
// therefore starts on the named texture, an even one on the scratch texture.
TEST(KmTabellen, BilateralSchreibtZuletztDenNamen) {
    // true = the named texture, false = the scratch texture.
    EXPECT_EQ(KmAnalyse::bilateralZiele(0), std::vector<bool>{});
    EXPECT_EQ(KmAnalyse::bilateralZiele(1), (std::vector<bool>{true}));
    EXPECT_EQ(KmAnalyse::bilateralZiele(2), (std::vector<bool>{false, true}));
    EXPECT_EQ(KmAnalyse::bilateralZiele(3), (std::vector<bool>{true, false, true}));
}

// The scale is height / 1080 with a floor of 0.25: 288 lines give 0.2667, while one line would
// give 0.0009 and is lifted to 0.25. massstab5 raises the floor to 0.5 and lets a larger value
// such as 2.0 through.
TEST(KmTabellen, Massstab) {
    EXPECT_FLOAT_EQ(KmEffekt::massstab(1080), 1.0f);
    EXPECT_NEAR(KmEffekt::massstab(288), 0.2667f, 1e-4);
    EXPECT_FLOAT_EQ(KmEffekt::massstab(1), 0.25f);
    EXPECT_FLOAT_EQ(KmEffekt::massstab5(KmEffekt::massstab(288)), 0.5f);
    EXPECT_FLOAT_EQ(KmEffekt::massstab5(2.0f), 2.0f);
}

TEST(KmTabellen, OptionNachPosition) {
    NativBleistiftskizze e;
    EXPECT_EQ(e.stufe("strich"), 0);
    e.option("strich", "Kräftig");
    EXPECT_EQ(e.stufe("strich"), 2);
    e.option("variante", "Farbstift");
    EXPECT_EQ(e.stufe("variante"), 1);
    // An unlisted value sends the option back to position 0 instead of keeping the 2 set above.
    e.option("strich", "Gibt es nicht");
    EXPECT_EQ(e.stufe("strich"), 0);
    e.option("anderes", "Fein");  // ignored
    EXPECT_EQ(e.stufe("variante"), 1);
    EXPECT_EQ(e.stufe("anderes"), 0);
    const EffektOptionen o = e.optionen();
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o.at("strich"), (std::vector<std::string>{"Mittel", "Fein", "Kräftig"}));
    EXPECT_FALSE(e.nutztZellen());
}

TEST(KmTabellen, FamilieImMenue) {
    Effektliste l;
    NativKunstMalerei::effekte(l);
    Videoeffekte v(l);
    const auto gruppen = Videoeffekte::gruppieren(v.liste());
    ASSERT_EQ(gruppen.size(), 1u);
    EXPECT_EQ(gruppen[0].kategorie, "Kunst & Malerei");
    const std::vector<std::string> titel{"Ölgemälde",     "Aquarell",    "Bleistiftskizze", "Comic",
                                         "Pop-Art",       "Kirchenfenster", "Pointillismus", "Holzschnitt",
                                         "Kreide auf Tafel", "Pastell"};
    // Must hold before the loop, which indexes both lists with the same i.
    ASSERT_EQ(gruppen[0].eintraege.size(), titel.size());
    for (size_t i = 0; i < titel.size(); ++i) EXPECT_EQ(gruppen[0].eintraege[i].name, titel[i]);
}

TEST(KmTabellen, OelProben) {
    const auto t = NativOelgemaelde::probenTabelle();
    // Three records for each of 12 pairs: a position padded with two zeros, then two records of
    // four sector weights. Pair i starts at t[3 * i]; 36 records of four floats take 576 bytes,
    // with no padding between them.
    ASSERT_EQ(t.size(), 36u);
    EXPECT_EQ(sizeof(t), 576u);
    // Pair 0: inner ring at 22.5 degrees, |v| = 0.21.
    EXPECT_NEAR(std::atan2(t[0][1], t[0][0]) * 180.0 / M_PI, 22.5, 1e-4);
    EXPECT_NEAR(std::hypot(t[0][0], t[0][1]), 0.21, 1e-6);
    EXPECT_EQ(t[0][2], 0.0f);
    EXPECT_EQ(t[0][3], 0.0f);
    // Pair 4: outer ring at angle 0, |v| = 0.44; pair 11 at 7/8 of half a turn.
    EXPECT_NEAR(t[12][0], 0.44f, 1e-6);
    EXPECT_NEAR(t[12][1], 0.0f, 1e-6);
    EXPECT_NEAR(std::atan2(t[33][1], t[33][0]), 7.0 * 3.1415925 / 8.0, 1e-5);
    // The weights of every pair sum to its scale times the sum of the raw
    // weights, i.e. to exp(-3.125 |v|^2) rho 2 pi / (2 n).
    for (int i = 0; i < 12; ++i) {
        const float rho = i < 4 ? 0.42f : 0.88f;
        const int n = i < 4 ? 4 : 8;
        const float v2 = t[3 * i][0] * t[3 * i][0] + t[3 * i][1] * t[3 * i][1];
        float summe = 0.0f;
        for (int r = 1; r <= 2; ++r)
            for (int k = 0; k < 4; ++k) {
                EXPECT_GE(t[3 * i + r][k], 0.0f);
                summe += t[3 * i + r][k];
            }
        // For the inner ring |v|^2 is 0.0441, which gives 0.871 x 0.42 x 2 pi / 8 = 0.287; the
        // outer ring gives 0.546 x 0.88 x 2 pi / 16 = 0.189.
        EXPECT_NEAR(summe, std::exp(-3.125f * v2) * rho * 6.283185f / (2.0f * n), 1e-5) << i;
    }
    // Pair 0 by hand: v = 0.21 (cos 22.5, sin 22.5); sector 0 of v is
    // (v.y + 0.33 - 3.8839333 v.x^2)^2.
    const float vx = 0.21f * std::cos(0.39269908f), vy = 0.21f * std::sin(0.39269908f);
    const float w0 = std::pow(vy + 0.33f - 3.8839333f * vx * vx, 2.0f);
    const float w2 = std::pow(std::max(0.0f, -vy + 0.33f - 3.8839333f * vx * vx), 2.0f);
    // Dividing two weights of one pair cancels their common scale and leaves the raw ratio,
    // 0.264^2 / 0.103^2 or about 6.5.
    EXPECT_NEAR(t[1][0] / t[2][0], w0 / w2, 1e-4);
}

TEST(KmTabellen, OelPlan384x288) {
    const auto p = NativOelgemaelde::plan(288, 0, 0);
    EXPECT_NEAR(p.s, 0.2667f, 1e-4);
    // 7 x 0.2667; the tensor blur below follows the floor of 0.5 instead, 1.2 x 0.5 = 0.6.
    EXPECT_NEAR(p.radius, 1.867f, 1e-3);
    EXPECT_NEAR(p.glattSigma, 0.411f, 1e-3);
    EXPECT_FLOAT_EQ(p.tensorSigma, 0.6f);
    EXPECT_FLOAT_EQ(p.kuwahara[1], 0.7f);
    EXPECT_FLOAT_EQ(p.kuwahara[2], 0.06f);
    EXPECT_FLOAT_EQ(p.kuwahara[3], 12.0f);
    EXPECT_NEAR(p.relief[0], 0.2667f, 1e-4);
    EXPECT_FLOAT_EQ(p.ausgabe[0], 1.0f);
    // "Grob" and "Glatt": radius 10, relief scale 1.4, strength 0.
    const auto g = NativOelgemaelde::plan(1080, 2, 2);
    EXPECT_FLOAT_EQ(g.radius, 10.0f);
    EXPECT_FLOAT_EQ(g.relief[0], 1.4f);
    EXPECT_FLOAT_EQ(g.ausgabe[0], 0.0f);
    EXPECT_FLOAT_EQ(g.tensorSigma, 1.2f);
}

TEST(KmTabellen, MitgliederPlaene) {
    // Watercolour on 288 lines: s for the kernel, s4 = 0.4 for the blurs.
    const auto aq = NativAquarell::plan(288, 0, 0);
    EXPECT_NEAR(aq.ausgabe[0], 0.2667f, 1e-4);
    // 6 x 0.4; the plain scale of 0.2667 would give 1.6.
    EXPECT_FLOAT_EQ(aq.nassSigma, 2.4f);
    EXPECT_FLOAT_EQ(aq.randSigma, 1.2f);
    EXPECT_FLOAT_EQ(aq.formSigma, 2.8f);
    EXPECT_FLOAT_EQ(aq.ausgabe[1], 0.5f);
    EXPECT_FLOAT_EQ(aq.ausgabe[2], 12.0f);

    const auto co = NativComic::plan(288, 0, 0);
    EXPECT_FLOAT_EQ(co.aSigma, 0.35f);
    EXPECT_FLOAT_EQ(co.bSigma, 0.7f);
    EXPECT_FLOAT_EQ(co.ausgabe[1], 9.0f);
    EXPECT_FLOAT_EQ(co.ausgabe[2], 0.0f);
    const auto manga = NativComic::plan(1080, 1, 2);
    EXPECT_FLOAT_EQ(manga.ausgabe[1], 13.0f);
    EXPECT_FLOAT_EQ(manga.ausgabe[2], 1.0f);

    const auto pa = NativPopArt::plan(288, 0, 0);
    EXPECT_FLOAT_EQ(pa.ausgabe[1], 2.0f);
    // Both Pop Art cases fit 1.2 x ausgabe[1] x massstab5: 1.2 x 2 x 0.5 = 1.2 here and 1.2 x 3 x
    // 1 = 3.6 below.
    EXPECT_FLOAT_EQ(pa.aSigma, 1.2f);
    EXPECT_FLOAT_EQ(pa.bSigma, 2.4f);
    const auto pa3 = NativPopArt::plan(1080, 1, 2);
    EXPECT_FLOAT_EQ(pa3.ausgabe[1], 3.0f);
    EXPECT_FLOAT_EQ(pa3.ausgabe[2], 2.0f);
    EXPECT_FLOAT_EQ(pa3.aSigma, 3.6f);

    // Stained glass and pointillism scale their blurs by s, not s5.
    const auto kf = NativKirchenfenster::plan(1080, 2, 1);
    EXPECT_FLOAT_EQ(kf.ausgabe[1], 72.0f);
    EXPECT_FLOAT_EQ(kf.ausgabe[2], 1.0f);
    EXPECT_NEAR(kf.farbeSigma, 0.12f * 72.0f, 1e-4);
    const auto kk = NativKirchenfenster::plan(270, 0, 0);
    // 270 lines give s = 0.25 exactly and ausgabe[1] is stored unscaled, so the product is 0.25 x
    // 46 = 11.5.
    EXPECT_FLOAT_EQ(kk.s * kk.ausgabe[1], 11.5f);
    EXPECT_NEAR(kk.scheinSigma, 0.3f * 0.25f * 46.0f, 1e-5);

    const auto pu = NativPointillismus::plan(288, 0, 0);
    EXPECT_FLOAT_EQ(pu.ausgabe[1], 13.0f);
    EXPECT_FLOAT_EQ(pu.ausgabe[2], 1.0f);  // "Komplementär"
    // About 0.52; with the floor of 0.5 it would be 0.975.
    EXPECT_NEAR(pu.bildSigma, 0.15f * 0.2667f * 13.0f, 1e-4);
    EXPECT_FLOAT_EQ(NativPointillismus::plan(288, 2, 1).ausgabe[2], 0.0f);  // "Rein"
    EXPECT_FLOAT_EQ(NativPointillismus::plan(288, 2, 1).ausgabe[1], 19.0f);
}

}  // namespace
