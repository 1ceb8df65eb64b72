// "Kubistisches Gesicht": arrangements and blends over the loop, facets, frames.

#include <gtest/gtest.h>

#include "Goldbild.h"
#include "GesichtsHilfen.h"
#include "NativKubismus.h"

namespace {

using gesichtstest::Gesichtsstand;
using Platz = NativKubismus::SIMD5Float;

constexpr double kKubismusTestSchritt = 0.125;

TEST(Kubismus, AnordnungenUndUeberblendungen) {
    // t = 2: arrangement 0 reached, every facet neutral; set B has no angles.
    auto a = NativKubismus::anordnung(2.0);
    EXPECT_EQ(a.mix, 1.0f);
    for (const auto& k : NativKubismus::teile) EXPECT_EQ(a.teile.at(k), Platz{}) << k;
    EXPECT_EQ(a.a, (std::vector<float>{30, 120}));
    EXPECT_TRUE(a.b.empty());
    // t = 3.4: halfway from arrangement 0 to 1.
    a = NativKubismus::anordnung(3.4);
    EXPECT_NEAR(a.mix, 0.5f, 1e-6f);
    EXPECT_TRUE(a.a.empty());
    EXPECT_EQ(a.b, (std::vector<float>{80, -20}));
    const Platz nase = a.teile.at("nose");
    EXPECT_NEAR(nase.du, 0.03f, 1e-6f);
    EXPECT_NEAR(nase.rot, 45.0f, 1e-4f);
    EXPECT_NEAR(nase.massstab, 1.05f, 1e-6f);
    EXPECT_NEAR(nase.spiegeln, 0.5f, 1e-6f);
    // Slots: 3-6 s arrangement 1, 6-9 s 2, 9-12 s 3, 12-15 s 4; the blend takes 0.8 s.
    struct Fall {
        double t;
        int ziel;
        float mix;
    };
    for (const Fall& f : {Fall{4.0, 1, 1.0f}, Fall{7.0, 2, 1.0f}, Fall{10.5, 3, 1.0f}, Fall{14.9, 4, 1.0f},
                          Fall{12.0, 4, 0.0f}, Fall{3.0, 1, 0.0f}}) {
        a = NativKubismus::anordnung(f.t);
        EXPECT_FLOAT_EQ(a.mix, f.mix) << f.t;
        EXPECT_EQ(a.b, NativKubismus::flaechenWinkel[static_cast<size_t>(f.ziel)]) << f.t;
        if (f.mix == 1.0f) {
            const Platz ist = a.teile.at("mouth"), soll = NativKubismus::anordnungen[static_cast<size_t>(f.ziel)].at("mouth");
            EXPECT_FLOAT_EQ(ist.du, soll.du) << f.t;
            EXPECT_FLOAT_EQ(ist.rot, soll.rot) << f.t;
            EXPECT_FLOAT_EQ(ist.massstab, soll.massstab) << f.t;
        }
    }
}

TEST(Kubismus, FacettenUndSpiegelung) {
    const GesichtsGeometrie g(GesichtsPunkte::aus({10, 20, 100, 120}, {}));
    int n = -1;
    // Nothing moved: no facet, 16 zeros.
    EXPECT_EQ(NativKubismus::facetten(g, {}, n), std::vector<float>(16, 0.0f));
    EXPECT_EQ(n, 0);
    // Only mirrored: amount 1, blur share 1; the map mirrors across the face's
    // vertical axis through the nose facet's centre.
    const std::vector<float> f = NativKubismus::facetten(g, {{"nose", Platz{0, 0, 0, 1, 1}}}, n);
    ASSERT_EQ(n, 1);
    ASSERT_EQ(f.size(), 16u);
    EXPECT_EQ(f[6], 1.0f);
    const Punkt M = (g.punkte[20] + g.punkte[21]) / 2.0f;
    const Punkt c = M + 0.6f * (g.punkte[22] - M);
    EXPECT_EQ(f[0], std::nearbyint(c.x));
    const auto quelle = [&](Punkt p) { return Punkt{f[8] * p.x + f[9] * p.y + f[10], f[11] * p.x + f[12] * p.y + f[13]}; };
    EXPECT_LT(laenge(quelle(c + Punkt{5, 3}) - (c + Punkt{-5, 3})), 1e-3f);
    // A shift by 0.1 face widths across: the source lies 0.1 widths back.
    const std::vector<float> v = NativKubismus::facetten(g, {{"mouth", Platz{0.1f, 0, 0, 1, 0}}}, n);
    EXPECT_NEAR(v[6], 0.3f, 1e-6f);
    const Punkt z{40, 50};
    const Punkt q{v[8] * z.x + v[9] * z.y + v[10], v[11] * z.x + v[12] * z.y + v[13]};
    EXPECT_LT(laenge(q - (z - 0.1f * g.breite * g.achse)), 1e-3f);
}

TEST(Kubismus, BilderUeberDieSchleife) {
    const Gesichtsrechteck r{30.0f, 10.0f, 36.0f, 44.0f};
    Gesichtsstand<NativKubismus> st({gesichtstest::fund(r)});
    const BGRABild bild = gesichtstest::gesicht(96, 72, r);
    BGRABild aus;
    int i = 0;
    const auto bis = [&](double t) {
        for (; i * kKubismusTestSchritt <= t + kKubismusTestSchritt + 1e-9; ++i) aus = st.rendern(bild, i * kKubismusTestSchritt);
    };
    // t = 2: every facet neutral, set A weightless, set B empty: the crop is unchanged.
    bis(2.0);
    EXPECT_EQ(aus, bild);
    bis(3.375);  // blending into arrangement 1
    EXPECT_GT(gesichtstest::verschieden(aus, bild, 10), 200);
    EXPECT_TRUE(goldbild::gleich(aus, "gesichter/kubismus-uebergang", st.p.gpu.beschreibung()));
    bis(7.5);  // arrangement 2
    EXPECT_TRUE(goldbild::gleich(aus, "gesichter/kubismus-zwei", st.p.gpu.beschreibung()));
    // Outside the crop nothing changes.
    EXPECT_EQ(std::vector<uint8_t>(aus.pixel(0, 71), aus.pixel(0, 71) + 4 * 96),
              std::vector<uint8_t>(bild.pixel(0, 71), bild.pixel(0, 71) + 4 * 96));
}

}  // namespace
