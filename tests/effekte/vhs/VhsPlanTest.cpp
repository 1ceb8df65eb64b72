// The VHS family's CPU side: band sizes, schedules, records, the seeded
// generator and the realistic stage's tables. No GL.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numeric>
#include <set>

#include "NativVHS.h"
#include "NativVHSEcht.h"
#include "NativVHSFarbbluten.h"
#include "NativVHSKopierkassette.h"
#include "NativVHSSaat.h"
#include "NativVHSSignal.h"
#include "NativVHSTrackingRiss.h"

TEST(VhsRahmen, Bandgroesse) {
    const struct {
        int w, h, bw, bh;
    } faelle[] = {{640, 480, 384, 288}, {1920, 1080, 384, 216}, {100, 40, 100, 40}, {1, 1, 1, 1},
                  {384, 288, 384, 288}, {400, 1000, 173, 432}, {385, 10, 384, 10}, {770, 3, 384, 1}};
    for (const auto& f : faelle) {
        const auto [bw, bh] = NativVHS::bandGroesse(f.w, f.h);
        EXPECT_EQ(bw, f.bw) << f.w << "x" << f.h;
        EXPECT_EQ(bh, f.bh) << f.w << "x" << f.h;
    }
    EXPECT_EQ(NativVHS::rint(2.5), 2.0);
    EXPECT_EQ(NativVHS::rint(3.5), 4.0);
    EXPECT_EQ(NativVHS::rint(-0.5), 0.0);
}

TEST(VhsSignal, StoerungenNachTick) {
    // tick 0: tracking band at line 0 and head switching.
    auto s = NativVHSSignal::stoerung(0, 288);
    EXPECT_EQ(s.trackingOben, 0);
    EXPECT_TRUE(s.kopf);
    for (int t = 3; t <= 16; ++t) {
        s = NativVHSSignal::stoerung(t, 288);
        EXPECT_EQ(s.trackingOben, -1) << t;
        EXPECT_FALSE(s.kopf) << t;
    }
    EXPECT_EQ(NativVHSSignal::stoerung(30, 288).trackingOben, 210);  // 30 mod 29 = 1, 7 x 30
    EXPECT_EQ(NativVHSSignal::stoerung(31, 100).trackingOben, 17);   // 217 mod 100
    EXPECT_TRUE(NativVHSSignal::stoerung(18, 288).kopf);
    EXPECT_FALSE(NativVHSSignal::stoerung(19, 288).kopf);
    // Low bands: no tracking band below 5 lines, no head switching below 6.
    EXPECT_EQ(NativVHSSignal::stoerung(0, 4).trackingOben, -1);
    EXPECT_EQ(NativVHSSignal::stoerung(0, 5).trackingOben, 0);
    EXPECT_FALSE(NativVHSSignal::stoerung(0, 5).kopf);
    EXPECT_TRUE(NativVHSSignal::stoerung(0, 6).kopf);
    // Records: phase fmod(tick x 0.27, 2 pi), tick masked to 24 bits.
    const auto p = NativVHSSignal::saetze(100, 1.15f, 777.0f, 288);
    EXPECT_FLOAT_EQ(p[0][0], 1.15f);
    EXPECT_FLOAT_EQ(p[0][1], static_cast<float>(std::fmod(27.0, 2 * M_PI)));
    EXPECT_EQ(p[0][2], 777.0f);
    EXPECT_EQ(p[0][3], 100.0f);
    EXPECT_EQ(NativVHSSignal::saetze(0x1000005, 1, 0, 288)[0][3], 5.0f);
    EXPECT_EQ(p[1][0], -1.0f);
    EXPECT_EQ(p[1][1], 0.0f);
    // Chroma plane: a seventh of the width, half the height, at least 1 x 1.
    EXPECT_EQ(NativVHSSignal::chromaGroesse(384, 288), (std::pair{55, 144}));
    EXPECT_EQ(NativVHSSignal::chromaGroesse(1, 1), (std::pair{1, 1}));
    EXPECT_EQ(NativVHSSignal::chromaGroesse(3, 3), (std::pair{1, 2}));
    // The seed is a whole number below 2^20.
    NativVHSSignal a;
    EXPECT_EQ(a.saat, std::floor(a.saat));
    EXPECT_LT(a.saat, 1048576.0f);
}

TEST(VhsTrackingRiss, Plan) {
    std::mt19937 z(5);
    auto p = NativVHSTrackingRiss::plan(1, 384, 288, z);
    EXPECT_EQ(p.bh, 32);
    EXPECT_EQ(p.a1, 15);
    EXPECT_EQ(p.a2, -6);
    EXPECT_EQ(p.dicke, 3);
    EXPECT_EQ(p.top, -27);
    EXPECT_GE(p.riss, 0);  // 1 mod 13 <= 2
    EXPECT_LT(p.riss, 288);
    const std::mt19937 vorher = z;
    p = NativVHSTrackingRiss::plan(16, 384, 288, z);
    EXPECT_EQ(p.riss, -1);
    EXPECT_TRUE(z == vorher);  // no draw where no noise line shows
    p = NativVHSTrackingRiss::plan(13, 384, 288, z);
    EXPECT_GE(p.riss, 0);
    p = NativVHSTrackingRiss::plan(64, 40, 17, z);
    EXPECT_EQ(p.bh, 2);
    EXPECT_EQ(p.a1, 2);
    EXPECT_EQ(p.a2, -1);
    EXPECT_EQ(p.dicke, 1);
    EXPECT_EQ(p.top, (5 * 64) % 19 - 2);
    const auto s = NativVHSTrackingRiss::saetze(p, 0x1000003, 99.0f);
    EXPECT_EQ(s[1][2], 3.0f);
    EXPECT_EQ(s[1][3], 99.0f);
}

TEST(VhsFarbbluten, Saetze) {
    EXPECT_EQ(NativVHSFarbbluten::kleinBreite(384), 21);
    EXPECT_EQ(NativVHSFarbbluten::kleinBreite(17), 1);
    auto s = NativVHSFarbbluten::saetze(19, 384, 288, false);
    EXPECT_EQ(s[0][0], 3.0f);
    EXPECT_EQ(s[0][1], 5.0f);
    EXPECT_EQ(s[0][2], 0.0f);
    EXPECT_EQ(s[0][3], 35.0f);
    EXPECT_EQ(s[1][0], 14.0f);
    s = NativVHSFarbbluten::saetze(22, 50, 19, true);
    EXPECT_EQ(s[0][0], 1.0f);
    EXPECT_EQ(s[0][1], 1.0f);
    EXPECT_EQ(s[0][2], 1.0f);
    EXPECT_EQ(s[0][3], -1.0f);  // 22 mod 19 = 3
    EXPECT_EQ(s[1][0], 1.0f);
}

TEST(VhsKopierkassette, Saetze) {
    EXPECT_EQ(NativVHSKopierkassette::kleinBreite(384), 128);
    EXPECT_EQ(NativVHSKopierkassette::kleinBreite(2), 1);
    auto s = NativVHSKopierkassette::saetze(27, 384, 288, true, 5.0f);
    EXPECT_EQ(s[0][0], 1.0f);
    EXPECT_EQ(s[0][1], 3.0f);
    EXPECT_EQ(s[0][2], 240.0f);
    EXPECT_EQ(s[0][3], 8.0f);
    EXPECT_EQ(s[1][0], 27.0f);
    EXPECT_EQ(s[1][1], 5.0f);
    EXPECT_EQ(NativVHSKopierkassette::saetze(30, 384, 288, true, 5)[0][2], 240.0f);
    EXPECT_EQ(NativVHSKopierkassette::saetze(31, 384, 288, true, 5)[0][2], -1.0f);
    s = NativVHSKopierkassette::saetze(0, 40, 20, false, 0);
    EXPECT_EQ(s[0][2], 18.0f);
    EXPECT_EQ(s[0][1], 1.0f);
    EXPECT_EQ(s[0][3], 1.0f);
}

TEST(VhsSaat, SplitMixFolgeUndZiehungen) {
    // SplitMix64 from state 0, a stable published sequence.
    NativVHSSaat g(0);
    EXPECT_EQ(g.next(), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(g.next(), 0x6E789E6AA1B965F4ull);
    EXPECT_EQ(g.next(), 0x06C45D188009454Full);
    NativVHSSaat a(12345), b(12345);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(a.gleich(-2.0, 3.0), b.gleich(-2.0, 3.0));
        EXPECT_EQ(a.unter(7), b.unter(7));
    }
    // A bounded integer below 1 is 0 and still takes one draw.
    NativVHSSaat c(9), d(9);
    EXPECT_EQ(c.unter(1), 0u);
    d.next();
    EXPECT_EQ(c.z, d.z);
    // Below n: high word of x * n.
    NativVHSSaat e(77), f(77);
    const uint64_t x = f.next();
    EXPECT_EQ(e.unter(1000), static_cast<uint64_t>((static_cast<long double>(x) * 1000.0L) / 18446744073709551616.0L));
    // The full product.
    EXPECT_EQ(NativVHSSaat::produkt(~0ull, ~0ull), (std::pair<uint64_t, uint64_t>{~0ull - 1, 1}));
    // Doubles within range; integers in [lo, hi).
    NativVHSSaat h(3);
    for (int i = 0; i < 1000; ++i) {
        const double v = h.gleich(0.8, 1.2);
        EXPECT_TRUE(v >= 0.8 && v < 1.2);
        const int64_t n = h.ganz(-3, 4);
        EXPECT_TRUE(n >= -3 && n < 4);
    }
    // Shuffles: one element draws nothing; the result is a permutation, fixed by the seed.
    NativVHSSaat m(5);
    std::vector<int> eins{42};
    m.mischen(eins);
    EXPECT_EQ(m.z, 5u);
    std::vector<int> v(10);
    std::iota(v.begin(), v.end(), 0);
    NativVHSSaat m1(5), m2(5);
    auto v1 = v, v2 = v;
    m1.mischen(v1);
    m2.mischen(v2);
    EXPECT_EQ(v1, v2);
    EXPECT_NE(v1, v);
    EXPECT_EQ(std::set<int>(v1.begin(), v1.end()).size(), 10u);
    // By hand: the first swap partner is "below 10" of the first draw.
    NativVHSSaat r(5);
    const uint64_t erster = r.unter(10);
    EXPECT_EQ(v1[0], static_cast<int>(erster));
}

TEST(VhsEcht, HalbBits) {
    EXPECT_EQ(halbBits(1.0f), 0x3C00);
    EXPECT_EQ(halbBits(-2.0f), 0xC000);
    EXPECT_EQ(halbBits(0.0f), 0x0000);
    EXPECT_EQ(halbBits(-0.0f), 0x8000);
    EXPECT_EQ(halbBits(65504.0f), 0x7BFF);
    EXPECT_EQ(halbBits(65519.0f), 0x7BFF);
    EXPECT_EQ(halbBits(65520.0f), 0x7C00);  // rounds up to infinity
    EXPECT_EQ(halbBits(65536.0f), 0x7C00);
    EXPECT_EQ(halbBits(-1e9f), 0xFC00);
    EXPECT_EQ(halbBits(std::nanf("")) & 0x7E00, 0x7E00);
    EXPECT_EQ(halbBits(0x1p-24f), 0x0001);
    EXPECT_EQ(halbBits(0x1p-25f), 0x0000);  // a tie to even
    EXPECT_EQ(halbBits(0x1.8p-25f), 0x0001);
    EXPECT_EQ(halbBits(-1e-10f), 0x8000);
    EXPECT_EQ(halbBits(0x1p-14f), 0x0400);
    EXPECT_EQ(halbBits(0.1f), 0x2E66);
    EXPECT_EQ(halbBits(1.0f + 0x1p-11f), 0x3C00);        // tie, even stays
    EXPECT_EQ(halbBits(1.0f + 3 * 0x1p-11f), 0x3C02);    // tie, odd goes up
}

TEST(VhsEcht, LumaGewichte) {
    for (const float blur : {0.0f, 0.5f, 1.0f, 2.0f, 5.0f, 40.0f})
        for (const int breite : {16, 384, 640, 1920}) {
            NativVHSEcht::Parameter p;
            p.lumaUnschaerfe = blur;
            p.peaking = 0.6f;
            const auto g = p.lumaGewichte(breite);
            EXPECT_LE(g.size(), 25u);
            EXPECT_EQ(g.size() % 2, 1u);
            EXPECT_NEAR(std::accumulate(g.begin(), g.end(), 0.0), 1.0, 1e-5);
            const auto rec = p.puffer(breite, 100);
            EXPECT_EQ(rec.size(), 10u);
            EXPECT_EQ(rec[0][1], float((g.size() - 1) / 2));
        }
    NativVHSEcht::Parameter p;  // no blur: sigma 0.3, spacing 1, r = ceil(2.2 x 0.78)
    EXPECT_EQ(p.lumaGewichte(640).size(), 5u);
    const auto rec = p.puffer(640, 480);
    EXPECT_EQ(rec[0][0], 576.0f);
    EXPECT_FLOAT_EQ(rec[1][0], 0.3f);
    EXPECT_EQ(rec[6][0], 640.0f);
    EXPECT_EQ(rec[6][1], 480.0f);
    EXPECT_EQ(rec[2][2], 0.5f);
    EXPECT_EQ(rec[5][3], 1.0f);
}

TEST(VhsEcht, OptionenUndZufall) {
    NativVHSEchtBasis e;
    EXPECT_LT(e.saat, 1u << 20);
    e.tick = 7;
    e.chromaAlt = true;
    e.option("saat", "1048577");
    EXPECT_EQ(e.saat, 1u);
    EXPECT_EQ(e.tick, 0);
    EXPECT_FALSE(e.chromaAlt);
    e.tick = 3;
    for (const char* schlecht : {"abc", "", "12x", "4294967296", "+", " 5", "-5"}) {
        e.option("saat", schlecht);
        EXPECT_EQ(e.saat, 1u) << schlecht;
        EXPECT_EQ(e.tick, 3) << schlecht;
    }
    e.option("saat", "+2");
    EXPECT_EQ(e.saat, 2u);
    e.option("saat", "-0");
    EXPECT_EQ(e.saat, 0u);
    e.option("saat", "4294967295");
    EXPECT_EQ(e.saat, 0xFFFFFu);
    e.option("stufe", "Echt");
    EXPECT_TRUE(e.an);
    e.option("stufe", "echt");
    EXPECT_FALSE(e.an);
    EXPECT_EQ(NativVHSEcht::optionen().at("stufe"), (std::vector<std::string>{"Original", "Echt"}));

    // hash in [0, 1) and a pure function of seed and arguments; wertZeit in [-1, 1).
    for (int i = 0; i < 200; ++i) {
        const double h = e.hash(i, -i, 7);
        EXPECT_TRUE(h >= 0 && h < 1);
        EXPECT_EQ(h, e.hash(i, -i, 7));
        const double w = e.wertZeit(i * 0.37, i * 0.11, 1);
        EXPECT_TRUE(w >= -1 && w < 1);
    }
    // At whole x and t the value noise is 2 hash - 1 of that corner.
    EXPECT_DOUBLE_EQ(e.wertZeit(3.0, 5.0, 2), 2 * e.hash(3, 5, 2) - 1);
    // The frame's generator: (saat << 32) ^ k ^ tick x 0x9E3779B9.
    e.tick = 4;
    EXPECT_EQ(e.zufall(0x55).z, ((uint64_t{0xFFFFF} << 32) ^ 0x55ull ^ (4ull * 0x9E3779B9ull)));
}

TEST(VhsEcht, Zeilentabelle) {
    NativVHSEchtBasis e;
    e.option("saat", "4711");
    e.tick = 9;
    NativVHSEcht::Parameter p;
    auto z = NativVHSEchtBasis::zeilenStandard();
    ASSERT_EQ(z.size(), 1728u);
    EXPECT_EQ(z[3 * 100], (Vier{0, 0, 1, 1}));
    // Neutral: no offsets, no snow, no strokes.
    auto t = e.zeilenFertig(z, p, 384);
    ASSERT_EQ(t.size(), 2304u);
    for (int l = 0; l < 576; ++l) {
        EXPECT_EQ(t[4 * l], (Vier{0, 0, 1, 1})) << l;
        EXPECT_EQ(t[4 * l + 2], Vier{}) << l;
    }
    // Head switching touches exactly lines 569...575, most strongly 575.
    p.kopfumschaltung = 1.0f;
    t = e.zeilenFertig(z, p, 384);
    for (int l = 0; l < 576; ++l) {
        if (l < 569) {
            EXPECT_EQ(t[4 * l][1], 0.0f) << l;
            EXPECT_EQ(t[4 * l][0], 0.0f) << l;
        } else {
            EXPECT_GT(t[4 * l][1], 0.0f) << l;
            EXPECT_GT(t[4 * l][0], 0.0f) << l;
        }
    }
    EXPECT_NEAR(t[4 * 575][1], (1 - 0.5 / 6.912) * 0.6, 1e-6);
    // Same seed and tick: the same table; another tick: another wobble.
    p.zeitbasis = 0.01f;
    const auto t1 = e.zeilenFertig(z, p, 384);
    EXPECT_EQ(t1, e.zeilenFertig(z, p, 384));
    e.tick = 10;
    EXPECT_NE(t1, e.zeilenFertig(z, p, 384));
    // A preset stroke and two successful tries: the preset and the first random stroke are kept.
    p = NativVHSEcht::Parameter{};
    p.dropouts = 1.0f;
    p.dropoutLaenge = 0.1f;
    z[3 * 7 + 2] = {0.25f, 0.5f, 0.7f, 0};
    t = e.zeilenFertig(z, p, 400);
    EXPECT_EQ(t[4 * 7 + 2], (Vier{100, 200, 0.7f, 0}));
    EXPECT_EQ(t[4 * 7 + 3][2], 1.0f);
    EXPECT_GE(t[4 * 7 + 3][1], t[4 * 7 + 3][0]);
    // Draw order by hand for line 0: j, then per try a test and u, v.
    NativVHSSaat g = e.zufall(0xB61459FFF80C85C7ull);
    g.gleich(-1, 1);
    EXPECT_LT(g.gleich(0, 1), 1.0);
    const double u = g.gleich(0, 1), v = g.gleich(0.15, 1);
    EXPECT_FLOAT_EQ(t[2][0], static_cast<float>(u * 400));
    EXPECT_FLOAT_EQ(t[2][1], static_cast<float>(v * 0.1f * 400 + u * 400));
}

TEST(VhsSaat, StabilerFingerabdruck) {
    // FNV-1a over 1000 draws of each kind and a shuffle from seed 42: any change
    // in a mapping changes every later seeded result of the family.
    NativVHSSaat g(42);
    uint64_t f = 0xcbf29ce484222325ull;
    const auto ein = [&](uint64_t v) {
        for (int i = 0; i < 8; ++i) f = (f ^ ((v >> (8 * i)) & 0xFF)) * 0x100000001b3ull;
    };
    for (int i = 0; i < 1000; ++i) {
        ein(g.next());
        ein(std::bit_cast<uint64_t>(g.gleich(-1.0, 1.0)));
        ein(g.unter(1000003));
        ein(static_cast<uint64_t>(g.ganz(-5, 5)));
    }
    std::vector<int> v(50);
    std::iota(v.begin(), v.end(), 0);
    g.mischen(v);
    for (int x : v) ein(static_cast<uint64_t>(x));
    EXPECT_EQ(f, 0x4e66f3bea3818f0cull) << std::hex << f;
}
