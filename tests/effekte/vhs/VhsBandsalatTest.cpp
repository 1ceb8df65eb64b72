// "VHS Bandsalat": the jam cycle as a table, the records, the blue screen
// and the wave kernel against a CPU version on a small band.

#include <gtest/gtest.h>

#include "GpuTestHilfen.h"
#include "NativVHSBandsalat.h"
#include "VhsReferenz.h"

namespace {

using BS = NativVHSBandsalat;
using vhs_ref::Bild;
using vhs_ref::F3;

Bild vhsBandsalatTestLesen(const Textur& t) { return Bild(t.auslesen()); }

// CPU counterpart of the wave pass, fed with the records from BS::saetze: p[0] starts with time,
// jam strength a and stretch, p[1][1] is the number of creases, and from p[2] on there is one
// crease per record as row, first column and end column. At a = 0 the waves and the colour turn
// vanish, and only stretch and creases could still change the picture.
Bild bsWelle(const Bild& ein, const std::vector<Vier>& p) {
    const int w = ein.w, h = ein.h;
    Bild aus(w, h);
    const float t = p[0][0], a = p[0][1], dehn = p[0][2];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float fy = float(y);
            const float wy = std::sin(fy * (0.035f + 0.02f * a) + t) * float(h) * 0.05f * a;
            const float wx = (std::sin(fy * 0.11f - 1.7f * t) + 0.6f * std::sin(fy * 0.023f + 0.5f * t)) * float(w) * 0.03f * a;
            // A stretch below 1 reads a narrower part of the source, so the picture grows wider.
            // The row waves add up to 4.8 % of the width (1.6 x 0.03), so positions can leave the
            // picture on both sides; the floor keeps negative ones correct before refl.
            const float mx = float(x) * dehn + wx, my = fy + wy;
            const float ix = std::floor(mx), iy = std::floor(my);
            const int c0 = vhs_ref::refl(int(ix), w), c1 = vhs_ref::refl(int(ix) + 1, w);
            const int r0 = vhs_ref::refl(int(iy), h), r1 = vhs_ref::refl(int(iy) + 1, h);
            const F3 c = vhs_ref::u8(vhs_ref::mischen(vhs_ref::mischen(ein.at(c0, r0), ein.at(c1, r0), mx - ix),
                                                      vhs_ref::mischen(ein.at(c0, r1), ein.at(c1, r1), mx - ix), my - iy));
            const F3 q = vhs_ref::u8(vhs_ref::ycc(c));
            // The hue turn depends on the row alone and reaches 0.9 rad at a = 1. It rotates the
            // two chroma values around 128 and leaves the luma q[0] as it is.
            const float wi = std::sin(fy * 0.05f + 1.3f * t) * 0.9f * a;
            const float cr = q[1] - 128.0f, cb = q[2] - 128.0f;
            F3 n{q[0], 128.0f + cr * std::cos(wi) - cb * std::sin(wi), 128.0f + cr * std::sin(wi) + cb * std::cos(wi)};
            for (float& v : n) v = std::floor(std::clamp(v, 0.0f, 255.0f));
            F3 r = vhs_ref::u8(vhs_ref::rgb(n));
            // Creases overwrite the finished pixel, so they stay straight and are not tinted by
            // the turn. The end column is exclusive.
            for (int i = 0; i < int(p[1][1]); ++i) {
                const Vier& f = p[2 + i];
                if (y == int(f[0]) && x >= int(f[1]) && x < int(f[2])) r = {230, 230, 230};
            }
            aus.at(x, y) = r;
        }
    return aus;
}

}  // namespace

TEST(VhsBandsalat, Zyklus) {
    // The rise starts at phase 0.3: frame 96 gives (0.02 / 0.45)^1.5 = 0.0094 and frame 97 gives
    // 0.0118, so the 0.01 limit falls between them.
    for (long long t = 0; t <= 96; ++t) EXPECT_LE(BS::menge(t), 0.01) << t;
    EXPECT_GT(BS::menge(97), 0.01);
    EXPECT_DOUBLE_EQ(BS::menge(150), std::pow(0.2 / 0.45, 1.5));
    EXPECT_DOUBLE_EQ(BS::menge(225), 1.0);
    // Frame 243 is phase 0.81, halfway down the fall from 1 at 0.75 to 0 at 0.87 (frame 261).
    EXPECT_NEAR(BS::menge(243), 0.5, 1e-12);
    for (long long t = 261; t < 300; ++t) EXPECT_EQ(BS::menge(t), 0.0) << t;
    EXPECT_EQ(BS::menge(300 + 150), BS::menge(150));
    EXPECT_EQ(BS::phase(525), 0.75);
    // At a = 1: six creases a third of the width long, stretch between 0.82 and 1.
    std::mt19937 g(1);
    const auto p = BS::saetze(225, 96, 40, 8, g);
    ASSERT_EQ(p.size(), 8u);
    EXPECT_EQ(p[1], (Vier{8, 6, 0, 0}));
    EXPECT_EQ(p[0][1], 1.0f);
    EXPECT_GE(p[0][2], 0.82f);
    EXPECT_LE(p[0][2], 1.0f);
    EXPECT_FLOAT_EQ(p[0][2], float(1 - 0.18 * (0.5 + 0.5 * std::sin(0.7 * 225 * 0.12))));
    // 225 x 0.12 = 27 is still below the wrap at 20 pi. Over that span the wave terms t, 0.5 t,
    // 1.3 t and 1.7 t complete 10, 5, 13 and 17 whole turns, so the wrap causes no jump.
    EXPECT_FLOAT_EQ(p[0][0], float(std::fmod(27.0, 20 * M_PI)));
    EXPECT_EQ(p[0][3], 225.0f);
    for (size_t i = 2; i < p.size(); ++i) {
        EXPECT_GE(p[i][0], 0);
        EXPECT_LT(p[i][0], 40);
        EXPECT_EQ(p[i][2], std::min(p[i][1] + 32, 96.0f));
    }
    // No jam, no creases and no draws.
    std::mt19937 h(1), k(1);
    // Both generators start from seed 1, so equal next values show that saetze drew nothing from
    // h.
    EXPECT_EQ(BS::saetze(10, 96, 40, 8, h)[1][1], 0);
    EXPECT_EQ(h(), k());
}

TEST(VhsBandsalat, WelleBlauUndSauber) {
    Pruefstand p{nurEffekte<NativVHSBandsalat>()};
    auto* e = effektVon<NativVHSBandsalat>(p, "VHS Bandsalat");
    ASSERT_NE(e, nullptr);
    e->signal.saat = 17;
    e->zufall.seed(4);
    const BGRABild bild = testbild::verlauf(40, 30);
    // The clean stretch shows the tape picture as it is.
    e->tick = 40;
    BGRABild aus = p.rendern(bild, {"VHS Bandsalat"}, 0.0);
    EXPECT_EQ(aus, e->signal.speicher.t.at("tief").auslesen());
    // The jam: waves, wobble and creases.
    for (long long t : {150LL, 180LL, 240LL}) {
        e->tick = t - 1;
        // The copy is taken before the frame, so the CPU side replays the same draws. The tick is
        // set to t - 1 because rendering advances it first.
        std::mt19937 kopie = e->zufall;
        aus = p.rendern(bild, {"VHS Bandsalat"}, 0.1);
        const auto saetze = BS::saetze(t, 40, 30, e->signal.saat, kopie);
        EXPECT_LE(vhs_ref::abstand(bsWelle(vhsBandsalatTestLesen(e->signal.speicher.t.at("tief")), saetze), aus), 1) << t;
        // Equal next values mean the effect consumed exactly as many random numbers as saetze did.
        EXPECT_EQ(e->zufall(), kopie()) << t;
    }
    // The blue stretch: about a third of its frames are the noisy blue screen.
    int blau = 0;
    for (long long t = 187; t <= 224; ++t) {
        e->tick = t - 1;
        aus = p.rendern(bild, {"VHS Bandsalat"}, 0.2);
        const uint8_t* m = aus.pixel(20, 15);
        if (std::abs(m[0] - 190) <= 6 && std::abs(m[1] - 40) <= 6 && std::abs(m[2] - 20) <= 6) {
            ++blau;
            const uint32_t k = uint32_t(e->signal.saat) * 64u;
            for (int y = 0; y < 30; y += 7)
                for (int x = 0; x < 40; x += 3) {
                    // One noise value is shared by the three channels. With -6 to 6 around 190, 40
                    // and 20 nothing reaches 0 or 255, so the sums can be compared exactly.
                    const int n = int(vhs_ref::ganz(-6, 6, x, y, uint32_t(t), k + 40));
                    EXPECT_EQ(aus.pixel(x, y)[0], 190 + n);
                    EXPECT_EQ(aus.pixel(x, y)[1], 40 + n);
                    EXPECT_EQ(aus.pixel(x, y)[2], 20 + n);
                }
        }
    }
    EXPECT_GT(blau, 4);
    EXPECT_LT(blau, 25);
    // Equal seeds and tick: identical bytes.
    e->tick = 199;
    e->zufall.seed(2);
    const BGRABild eins = p.rendern(bild, {"VHS Bandsalat"}, 0.3);
    e->tick = 199;
    e->zufall.seed(2);
    EXPECT_EQ(eins, p.rendern(bild, {"VHS Bandsalat"}, 0.4));
    e->aktivieren();
    EXPECT_EQ(e->tick, 0);
    EXPECT_FALSE(p.nativ.fehler().has_value()) << *p.nativ.fehler();
}
