// "Zerfall zu Asche": the seeded plan and the looping timeline (plain), and
// on llvmpipe the frozen frame at tau 0, reproducible dust and a golden
// picture.

#include <gtest/gtest.h>

#include "Goldbild.h"
#include "NativZerfallZuAsche.h"
#include "VwTestHilfen.h"

namespace {

using Asche = NativZerfallZuAsche;

// A prepared scene with just what the plan reads: size, box, hard mask, colours.
VwVorbereitung planSzene(int b, int h, VwCV::Kasten box, uint8_t rot = 200) {
    VwVorbereitung v;
    v.b = b;
    v.h = h;
    v.rahmen = box;
    v.fest.assign(size_t(b) * h, 0);
    v.szene.assign(size_t(b) * h * 3, 50);
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x < box.x + box.b; ++x) {
            v.fest[size_t(y) * b + x] = 1;
            v.szene[(size_t(y) * b + x) * 3] = rot;
        }
    return v;
}

}  // namespace

TEST(Asche, PlanIstGesaetUndFolgtDerPerson) {
    const VwVorbereitung v = planSzene(60, 40, {20, 5, 21, 30});
    const Asche::Zusatz a = Asche::planen(v);
    const Asche::Zusatz b = Asche::planen(v);
    EXPECT_EQ(a.abloesen.d, b.abloesen.d);
    EXPECT_EQ(a.k0, b.k0);
    EXPECT_EQ(a.k1, b.k1);
    EXPECT_EQ(a.k2, b.k2);
    EXPECT_EQ(a.farbe, b.farbe);
    EXPECT_EQ(a.ende, b.ende);
    // One grain per even site of the person: columns 20..40 step 2, rows 6..34 step 2.
    ASSERT_EQ(a.k0.size(), 11u * 15u);
    EXPECT_NEAR(a.k0[0][0], 20.0f, 0.5f);
    EXPECT_NEAR(a.k0[0][1], 6.0f, 0.5f);
    // Right edge first, left edge last, never before 0.48 s.
    float rechts = 0, links = 0;
    for (int y = 5; y < 35; ++y) {
        rechts += a.abloesen.at(40, y);
        links += a.abloesen.at(20, y);
    }
    EXPECT_LT(rechts / 30, 1.5f);
    EXPECT_GT(links / 30, 3.8f);
    for (float t : a.abloesen.d) ASSERT_GE(t, 0.48f);
    float spaet = 0, lang = 0;
    for (size_t i = 0; i < a.k0.size(); ++i) {
        // Each grain sits within half a pixel of its even site and carries that pixel's detach time.
        const int sx = 2 * int(std::round(a.k0[i][0] / 2)), sy = 2 * int(std::round(a.k0[i][1] / 2));
        EXPECT_LE(std::abs(a.k0[i][0] - float(sx)), 0.5f);
        EXPECT_EQ(a.k0[i][2], a.abloesen.at(sx, sy));
        spaet = std::max(spaet, a.k0[i][2]);
        lang = std::max(lang, a.k0[i][3]);
        // A narrow person drifts as one of 40 pixels: x in -(0.35..0.75) 40.
        EXPECT_GE(a.k1[i][0], -0.75f * 40.0f);
        EXPECT_LE(a.k1[i][0], -0.35f * 40.0f);
        EXPECT_GE(a.k1[i][1], -0.30f * 40.0f);
        EXPECT_LE(a.k1[i][1], -0.05f * 40.0f);
        EXPECT_GE(a.k0[i][3], 0.7f * 2.4f);
        EXPECT_LE(a.k0[i][3], 1.3f * 2.4f);
        // A warm grey carrying 18 % of the colour, one brightness for all channels.
        const float k = a.farbe[i][1] / (50 * 0.18f + 70.52f);
        EXPECT_NEAR(a.farbe[i][0], k * (200 * 0.18f + 75.44f), 1e-3);
        EXPECT_NEAR(a.farbe[i][2], k * (50 * 0.18f + 65.6f), 1e-3);
        EXPECT_GE(k, 0.55f - 1e-5);
        EXPECT_LE(k, 1.25f + 1e-5);
    }
    EXPECT_DOUBLE_EQ(a.ende, double(spaet) + double(lang));
    // Another scene colour changes the colours only.
    const Asche::Zusatz c = Asche::planen(planSzene(60, 40, {20, 5, 21, 30}, 90));
    EXPECT_EQ(c.k0, a.k0);
    EXPECT_NE(c.farbe, a.farbe);
}

TEST(Asche, OhneKoernerBleibtTauNull) {
    // Set pixels only at odd coordinates: no grain, ende 0, period 3.5 s.
    VwVorbereitung v = planSzene(20, 20, {5, 5, 1, 1});
    v.fest.assign(400, 0);
    for (int y = 1; y < 20; y += 2)
        for (int x = 1; x < 20; x += 2) v.fest[size_t(y) * 20 + x] = 1;
    const Asche::Zusatz z = Asche::planen(v);
    EXPECT_TRUE(z.k0.empty());
    EXPECT_EQ(z.ende, 0.0);
    for (double t = 0; t < 10; t += 0.37) EXPECT_EQ(Asche::tau(t, 0.0), 0.0) << t;
}

TEST(Asche, ZeitleisteMitPeriode) {
    const double E = 5.0;  // period 13.5 s
    const std::pair<double, double> tabelle[] = {{0.0, 0.0},  {2.5, 2.5},  {4.99, 4.99}, {5.0, 5.0},   {6.9, 5.0},
                                                 {7.5, 4.5},  {11.9, 0.1}, {12.0, 0.0},  {13.4, 0.0},  {13.5, 0.0},
                                                 {13.6, 0.1}, {18.5, 5.0}, {27.0, 0.0},  {16.0, 2.5}};
    for (const auto& [t, tau] : tabelle) EXPECT_NEAR(Asche::tau(t, E), tau, 1e-9) << t;
    for (double t = 0.05; t < 30; t += 0.61) EXPECT_NEAR(Asche::tau(t, E), Asche::tau(t + 13.5, E), 1e-9) << t;
}

TEST(Asche, TauNullZeigtDasEingefroreneBildUndStaubIstWiederholbar) {
    vwtest::Buehne<Asche> st("Zerfall zu Asche", 30);
    ASSERT_NE(st.e, nullptr);
    Zeit::Ersatz uhr(20.0);
    const BGRABild ein = vwtest::szenenBild(240, 120);
    const BGRABild null = st.anspielen(ein);
    ASSERT_EQ(st.e->phase(), VwVerwandlung::Phase::spielen);
    EXPECT_EQ(testbild::maxAbweichung(null, ein), 0);
    const auto* plan = dynamic_cast<const Asche::Zusatz*>(st.e->szene()->zusatz.get());
    ASSERT_NE(plan, nullptr);
    // Grains in flight: the same moment twice gives the same bytes.
    uhr.setzen(22.5);
    const BGRABild flug = st.bild(ein);
    EXPECT_EQ(st.bild(ein).daten, flug.daten);
    EXPECT_GT(testbild::maxAbweichung(flug, ein), 40);
    // The end held: the person has crumbled, the figure's colour is gone.
    uhr.setzen(20.0 + plan->ende + 1.0);
    const BGRABild ende = st.bild(ein);
    const uint8_t* p = ende.pixel(120, 60);
    EXPECT_GT(std::abs(int(p[2]) - 220) + std::abs(int(p[0]) - 60), 60);
    // The intact picture again, held for 1.5 s after the run back.
    uhr.setzen(20.0 + 2.0 * plan->ende + 2.0 + 0.7);
    EXPECT_EQ(testbild::maxAbweichung(st.bild(ein), ein), 0);
}

TEST(Asche, Goldbild) {
    vwtest::Buehne<Asche> st("Zerfall zu Asche", 0);
    ASSERT_NE(st.e, nullptr);
    Zeit::Ersatz uhr(10.0);
    const BGRABild ein = vwtest::szenenBild(64, 48);
    st.anspielen(ein);
    ASSERT_EQ(st.e->phase(), VwVerwandlung::Phase::spielen);
    uhr.setzen(12.6);
    EXPECT_TRUE(goldbild::gleich(st.bild(ein), "verwandlungen/asche", st.lauf.p.gpu.beschreibung()));
}
