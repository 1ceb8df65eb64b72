// Datamosh: key frames, the frozen picture, fresh blocks and block motion.

#include <gtest/gtest.h>

#include <cmath>

#include "GpuTestHilfen.h"
#include "NativDatamosh.h"

namespace {

// The wave repeats about every 31 pixels across, so the shift of 8 used below is roughly a quarter
// period and stays unambiguous. Grey values span 38 to 218, so no peak is clipped.
BGRABild muster(int w, int h, int versatz) {
    return testbild::grau(w, h, [&](int x, int y) {
        return 128.0 + 90.0 * std::sin((x - versatz) / 5.0) * std::cos(y / 6.0);
    });
}

// Compares channel 0 only, which is enough for grey pictures. The margin leaves out edges where
// shifted content enters or leaves; it must be under half of each side, or no pixel is counted and
// the division is 0 / 0.
double mittlereAbweichung(const BGRABild& a, const BGRABild& b, int rand) {
    double s = 0.0;
    int n = 0;
    for (int y = rand; y < a.hoehe - rand; ++y)
        for (int x = rand; x < a.breite - rand; ++x) {
            s += std::abs(a.pixel(x, y)[0] - b.pixel(x, y)[0]);
            ++n;
        }
    return s / n;
}

}  // namespace

TEST(Datamosh, GroessenAusDemZiel) {
    struct Fall { int n, klein, block; };
    // The small side is a quarter of the target but at least 16 (40 gives 10, raised to 16); the
    // block side is a sixteenth rounded down, at least 1 (40 gives 2, 15 gives 1).
    for (const Fall f : {Fall{40, 16, 2}, Fall{30, 16, 1}, Fall{15, 16, 1}, Fall{64, 16, 4}, Fall{384, 96, 24}, Fall{288, 72, 18}}) {
        EXPECT_EQ(NativDatamosh::kleinSeite(f.n), f.klein) << f.n;
        EXPECT_EQ(NativDatamosh::blockSeite(f.n), f.block) << f.n;
    }
}

TEST(Datamosh, BloomZerfaelltUndSaetzeBleibenImFeld) {
    // The part above 1 shrinks by 3 % per step: 1 + 2 x 0.97 = 2.94. Thirty further steps leave 1
    // + 1.94 x 0.97^30, about 1.778.
    EXPECT_DOUBLE_EQ(NativDatamosh::bloomWeiter(3.0), 2.94);
    double b = 2.94;
    for (int k = 0; k < 30; ++k) b = NativDatamosh::bloomWeiter(b);
    EXPECT_NEAR(b, 1.778, 0.001);

    NativDatamosh d;
    d.rng = GRZufall(77);
    int mitFrischen = 0;
    for (int bild = 0; bild < 400; ++bild) {
        const auto saetze = d.schiebeDaten(24, 18);
        ASSERT_GE(saetze.size(), 1u);
        // Record 0 is a header with the grid size and the number of fresh blocks; each following
        // record holds one block's pixel origin.
        const int n = static_cast<int>(saetze[0][3]);
        EXPECT_EQ(saetze.size(), static_cast<size_t>(1 + n));
        EXPECT_EQ(saetze[0][1], 24.0f);
        EXPECT_EQ(saetze[0][2], 18.0f);
        EXPECT_TRUE(d.bloom >= 1.0 && d.bloom < 2.94 + 1e-9);
        for (int k = 1; k <= n; ++k) {
            EXPECT_EQ(std::fmod(saetze[k][0], 16.0f), 0.0f);
            EXPECT_TRUE(saetze[k][0] < 24 * 16 && saetze[k][1] < 18 * 16);
        }
        mitFrischen += n > 0;
    }
    EXPECT_GT(mitFrischen, 80);  // about 30 % of frames
    EXPECT_LT(mitFrischen, 160);
}

TEST(Datamosh, SchluesselbildZuerstDannStehenGebliebenesGrau) {
    Pruefstand p{nurEffekte<NativDatamosh>()};
    auto* e = effektVon<NativDatamosh>(p, "Datamosh");
    ASSERT_NE(e, nullptr);
    const BGRABild bild = testbild::verlauf(40, 30);
    EXPECT_EQ(p.rendern(bild, {"Datamosh"}, 0.0), bild);
    EXPECT_GE(e->bisKeyframe, 90);
    EXPECT_LE(e->bisKeyframe, 239);
    // The same content again: nothing moves, fresh blocks show the same pixels.
    EXPECT_EQ(p.rendern(bild, {"Datamosh"}, 0.033), bild);
    EXPECT_FALSE(p.nativ.fehler().has_value()) << *p.nativ.fehler();

    // A new size is a key frame; a uniform grey gives no motion and stays.
    const BGRABild grau = testbild::flach(48, 32, 90, 90, 90);
    EXPECT_EQ(p.rendern(grau, {"Datamosh"}, 0.066), grau);
    // The countdown drops by one per frame. Key frames are at least 90 frames apart, so the three
    // frames below cannot reach the next one.
    const int rest = e->bisKeyframe;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(p.rendern(grau, {"Datamosh"}, 0.1 + 0.033 * k), grau);
    EXPECT_EQ(e->bisKeyframe, rest - 3);
}

TEST(Datamosh, FrischeBloeckeZeigenDasLiveBild) {
    Pruefstand p{nurEffekte<NativDatamosh>()};
    auto* e = effektVon<NativDatamosh>(p, "Datamosh");
    // A seed whose second frame refreshes some blocks.
    std::vector<Vier> erwartet;
    for (uint64_t saat = 1; erwartet.size() < 2; ++saat) {
        NativDatamosh probe;
        probe.rng = GRZufall(saat);
        // The first frame is a key frame and spends one draw on its countdown. The probe must
        // spend the same draw, or its block list would differ from the effect's second frame.
        probe.rng.integers(90, 240);
        erwartet = probe.schiebeDaten(4, 3);
        // The effect gets a new generator from the seed, since the probe's has already advanced.
        if (erwartet.size() >= 2) e->rng = GRZufall(saat);
    }
    const BGRABild alt = muster(64, 48, 0);
    const BGRABild neu = testbild::flach(64, 48, 0, 255, 0);
    p.rendern(alt, {"Datamosh"}, 0.0);
    const BGRABild aus = p.rendern(neu, {"Datamosh"}, 0.033);
    ASSERT_EQ(aus.breite, 64);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            bool frisch = false;
            for (size_t k = 1; k < erwartet.size(); ++k)
                frisch = frisch || (x >= erwartet[k][0] && x < erwartet[k][0] + 16 && y >= erwartet[k][1] &&
                                    y < erwartet[k][1] + 16);
            // The old pattern is grey, with equal channels, so pure green can only come from the
            // live frame.
            const bool gruen = aus.pixel(x, y)[1] == 255 && aus.pixel(x, y)[0] == 0;
            EXPECT_EQ(gruen, frisch) << x << "," << y;
        }
}

TEST(Datamosh, GehaltenesBildFolgtDerBewegung) {
    Pruefstand p{nurEffekte<NativDatamosh>()};
    auto* e = effektVon<NativDatamosh>(p, "Datamosh");
    e->rng = GRZufall(5);
    const BGRABild a = muster(128, 96, 0);
    const BGRABild b = muster(128, 96, 8);
    p.rendern(a, {"Datamosh"}, 0.0);
    const BGRABild aus = p.rendern(b, {"Datamosh"}, 0.033);
    // The held picture moved with the content: near the new frame, far from the old one.
    const double zuNeu = mittlereAbweichung(aus, b, 24);
    const double zuAlt = mittlereAbweichung(aus, a, 24);
    EXPECT_LT(zuNeu, 0.3 * zuAlt) << zuNeu << " " << zuAlt;
    // Deterministic: the same generator and frames give the same bytes.
    Pruefstand q{nurEffekte<NativDatamosh>()};
    // The first stand's generator has moved on, so the repeat needs its own stand seeded alike.
    effektVon<NativDatamosh>(q, "Datamosh")->rng = GRZufall(5);
    q.rendern(a, {"Datamosh"}, 0.0);
    EXPECT_EQ(q.rendern(b, {"Datamosh"}, 0.033), aus);
}
