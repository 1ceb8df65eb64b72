// "Alterungs-Zeitraffer": time line, flashes, wrinkle lines, and the frames.

#include <gtest/gtest.h>

#include "Goldbild.h"
#include "GesichtsHilfen.h"
#include "NativAlterung.h"

namespace {

using gesichtstest::Gesichtsstand;

constexpr double kSchritt = 0.125;

TEST(Alterung, ZeitlinieUndBlitze) {
    struct Fall {
        double t, alter, blitz;
    };
    for (const Fall& f : {Fall{0.5, 0, 0}, Fall{3.5, 0.5, 0}, Fall{6.0, 1, 0}, Fall{6.25, 1, 0}, Fall{6.35, 1, 1},
                          Fall{6.6, 1, 0}, Fall{6.8, 1, 0}, Fall{6.85, 1, 1}, Fall{9.25, 0, 0}, Fall{11.5, -1, 0},
                          Fall{13.0, -0.5, 0}, Fall{13.7, 0, 0}}) {
        EXPECT_NEAR(phase(f.t, NativAlterung::alterSchluessel), f.alter, 1e-12) << f.t;
        EXPECT_NEAR(NativAlterung::blitz(f.t), f.blitz, 1e-12) << f.t;
    }
}

// Lines of a wrinkle buffer: (corners, strength) in buffer order.
std::vector<std::pair<int, float>> linien(const std::vector<float>& f) {
    std::vector<std::pair<int, float>> l;
    const int n = static_cast<int>(f[0]);
    int erwartet = n + 1;
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(static_cast<int>(f[4 * (1 + i)]), erwartet);
        const int m = static_cast<int>(f[4 * (1 + i) + 1]);
        l.emplace_back(m, f[4 * (1 + i) + 2]);
        erwartet += m;
    }
    EXPECT_EQ(f.size(), static_cast<size_t>(4 * erwartet));
    return l;
}

TEST(Alterung, FaltenNachAlter) {
    const GesichtsGeometrie g(GesichtsPunkte::aus({10, 20, 100, 120}, {}));
    const std::vector<Punkt> augen{{-0.17f, -0.12f}, {0.17f, -0.12f}};
    // Age 0.2: the lowest forehead line and both nasolabial folds.
    auto l = linien(NativAlterung::falten(g, augen, 0.2));
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].first, 14);
    EXPECT_FLOAT_EQ(l[0].second, static_cast<float>(0.9 * 0.05 / 0.85));
    EXPECT_EQ(l[1].first, 8);
    EXPECT_FLOAT_EQ(l[1].second, static_cast<float>(0.1 / 0.9));
    EXPECT_FLOAT_EQ(l[2].second, static_cast<float>(0.1 / 0.9));
    struct Fall {
        double alter;
        size_t anzahl;
    };
    // Under-eye line 1 above 0.25, frown lines above 0.35, crow's feet above
    // 0.45, lip lines above 0.6; all 3 + 2 x 8 + 5 at age 1.
    for (const Fall& f : {Fall{0.05, 0}, Fall{0.3, 6}, Fall{0.4, 9}, Fall{0.5, 17}, Fall{0.6, 19}, Fall{0.65, 24},
                          Fall{1.0, 24}})
        EXPECT_EQ(linien(NativAlterung::falten(g, augen, f.alter)).size(), f.anzahl) << f.alter;
    // Thickness 0.012 face widths (at least 1); corners on whole pixels from the face frame.
    const std::vector<float> f = NativAlterung::falten(g, augen, 1.0);
    EXPECT_EQ(f[1], std::max(1.0f, std::nearbyint(0.012f * g.breite)));
    const Punkt erste = g.bild(-0.24f, static_cast<float>(-0.29 + 0.012 * std::sin(-3.0) - 0.03));
    EXPECT_EQ(f[4 * 25], std::nearbyint(erste.x));
    EXPECT_EQ(f[4 * 25 + 1], std::nearbyint(erste.y));
    // Below age 0 no line at all.
    EXPECT_EQ(NativAlterung::falten(g, augen, -0.5)[0], 0.0f);
}

TEST(Alterung, AltRoentgenJungUndZurueck) {
    const Gesichtsrechteck r{30.0f, 10.0f, 36.0f, 44.0f};
    Gesichtsstand<NativAlterung> st({gesichtstest::fund(r)});
    const BGRABild bild = gesichtstest::gesicht(96, 72, r);
    // Followed from 0.125 s: loop time = clock - 0.125.
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(st.rendern(bild, i * kSchritt), bild);
    const auto mitte = [&] {
        const GesichtsGeometrie g(st.effekt->verfolger.punkte().value());
        return std::pair{static_cast<int>(g.mitte.x), static_cast<int>(g.mitte.y + 0.15f * g.breite)};
    };
    BGRABild aus;
    int i = 6;
    const auto bis = [&](double t) {
        for (; i * kSchritt <= t + kSchritt + 1e-9; ++i) aus = st.rendern(bild, i * kSchritt);
    };
    bis(3.5);  // age 0.5
    EXPECT_GT(gesichtstest::verschieden(aus, bild, 10), 100);
    EXPECT_TRUE(goldbild::gleich(aus, "gesichter/alterung-halb", st.p.gpu.beschreibung()));
    bis(6.375);  // inside the first flash
    const auto [mx, my] = mitte();
    EXPECT_GT(bild.pixel(mx, my)[2], bild.pixel(mx, my)[0]);
    EXPECT_GT(aus.pixel(mx, my)[0], aus.pixel(mx, my)[2]);  // the skull's blue-white
    EXPECT_TRUE(goldbild::gleich(aus, "gesichter/alterung-roentgen", st.p.gpu.beschreibung()));
    bis(6.625);  // between the flashes: aged skin again
    EXPECT_GT(aus.pixel(mx, my)[2], aus.pixel(mx, my)[0]);
    bis(11.5);  // fully young
    EXPECT_GT(gesichtstest::verschieden(aus, bild, 6), 50);
    EXPECT_TRUE(goldbild::gleich(aus, "gesichter/alterung-jung", st.p.gpu.beschreibung()));
    bis(13.75);  // unchanged again
    EXPECT_EQ(aus, bild);
}

}  // namespace
