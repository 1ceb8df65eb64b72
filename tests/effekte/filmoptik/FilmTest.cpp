// The three film stocks on the film pass: 16-mm grain, Super-8 with its
// frame-rate hold, bleach bypass.

#include <gtest/gtest.h>

#include "FilmOptikHilfen.h"
#include "Goldbild.h"
#include "NativFO16mm.h"
#include "NativFOBleachBypass.h"
#include "NativFOSuper8.h"

namespace {

using namespace filmtest;

TEST(Film16mm, GleicherTickGleichesBildNeuerTickNeuesKorn) {
    const std::string n = "Film 16-mm-Korn";
    Pruefstand p{nur<NativFO16mm>()};
    p.nativ.option(n, "saat", "4242");
    const BGRABild ein = szene(40, 30);
    const BGRABild a = p.rendern(ein, {n}, 0.1);
    ASSERT_EQ(a.breite, 40);
    EXPECT_TRUE(deckend(a));
    const BGRABild b = p.rendern(ein, {n}, 0.1 + 1 / 30.0);
    EXPECT_GT(testbild::maxAbweichung(a, b), 0);  // grain, dust and weave noise move on
    EXPECT_EQ(effekt<NativFO16mm>(p, n)->tick(), 2);
    // Time going back restarts the effect: tick 0 at the same time is the same picture.
    const BGRABild c = p.rendern(ein, {n}, 0.1);
    EXPECT_EQ(c, a);
    EXPECT_EQ(effekt<NativFO16mm>(p, n)->saat(), 4242u);
    // The grain is mild: the picture stays recognisable.
    EXPECT_LT(testbild::maxAbweichung(a, ein), 110);
}

TEST(Film16mm, SchwarzWeissGibtGleicheKanaele) {
    const std::string n = "Film 16-mm-Korn";
    Pruefstand p{nur<NativFO16mm>()};
    p.nativ.option(n, "material", "S/W");
    for (int i = 0; i < 3; ++i) {
        const BGRABild a = p.rendern(szene(36, 24), {n}, i / 30.0);
        EXPECT_TRUE(kanaeleGleich(a)) << i;
    }
}

TEST(Film16mm, WieImGoldbild) {
    const std::string n = "Film 16-mm-Korn";
    Pruefstand p{nur<NativFO16mm>()};
    p.nativ.option(n, "saat", "777");
    const BGRABild a = p.rendern(szene(64, 48), {n}, 0.5);
    EXPECT_TRUE(goldbild::gleich(a, "filmoptik/16mm", p.gpu.beschreibung()));
}

TEST(Super8, AchtzehnBilderProSekundeUndDazwischenDasGehalteneBild) {
    const std::string n = "Film Super-8";
    Pruefstand p{nur<NativFOSuper8>()};
    p.nativ.option(n, "saat", "99");
    BGRABild vorher;
    int64_t kVorher = -1;
    int wechsel = 0;
    for (int i = 0; i < 60; ++i) {
        const double zeit = i / 60.0;
        // A new input every redraw: only the held picture may show.
        const BGRABild ein = testbild::flach(24, 16, static_cast<uint8_t>(20 + 3 * i), 120, 90);
        const BGRABild a = p.rendern(ein, {n}, zeit);
        const int64_t k = static_cast<int64_t>(std::floor(static_cast<float>(zeit) * 18.0));  // as the effect sees time
        if (k == kVorher) {
            EXPECT_EQ(a, vorher) << i;
        } else if (i > 0) {
            EXPECT_NE(a, vorher) << i;
            ++wechsel;
        }
        vorher = a;
        kVorher = k;
    }
    EXPECT_EQ(effekt<NativFOSuper8>(p, n)->filmbild(), 17);  // 18 film frames, counted from 0
    EXPECT_EQ(wechsel, 17);
}

TEST(Super8, LiveNimmtJedesBildUndEinGroessenwechselIstEinNeuesFilmbild) {
    const std::string n = "Film Super-8";
    Pruefstand p{nur<NativFOSuper8>()};
    p.rendern(szene(24, 16), {n}, 0.0);
    EXPECT_EQ(effekt<NativFOSuper8>(p, n)->filmbild(), 0);
    p.rendern(szene(24, 16), {n}, 0.01);  // same film frame
    EXPECT_EQ(effekt<NativFOSuper8>(p, n)->filmbild(), 0);
    p.rendern(szene(20, 14), {n}, 0.02);  // new size: a new picture at once
    EXPECT_EQ(effekt<NativFOSuper8>(p, n)->filmbild(), 1);
    const BGRABild winzig = p.rendern(szene(1, 1), {n}, 0.03);
    EXPECT_EQ(winzig.breite, 1);
    EXPECT_TRUE(deckend(winzig));
    EXPECT_EQ(effekt<NativFOSuper8>(p, n)->filmbild(), 2);

    p.nativ.option(n, "bildrate", "Live");
    for (int i = 0; i < 4; ++i) p.rendern(szene(20, 14), {n}, 0.04 + i * 0.01);
    EXPECT_EQ(effekt<NativFOSuper8>(p, n)->filmbild(), 6);
    // A jump back restarts the count.
    p.rendern(szene(20, 14), {n}, 0.0);
    EXPECT_EQ(effekt<NativFOSuper8>(p, n)->filmbild(), 0);
}

TEST(Super8, WieImGoldbild) {
    const std::string n = "Film Super-8";
    Pruefstand p{nur<NativFOSuper8>()};
    p.nativ.option(n, "saat", "4711");
    const BGRABild a = p.rendern(szene(64, 48), {n}, 1.0);
    EXPECT_TRUE(goldbild::gleich(a, "filmoptik/super8", p.gpu.beschreibung()));
    p.nativ.option(n, "rahmen", "4:3");
    const BGRABild b = p.rendern(szene(64, 36), {n}, 1.0);
    EXPECT_TRUE(goldbild::gleich(b, "filmoptik/super8-4zu3", p.gpu.beschreibung()));
    // The 4:3 gate (48 of 64 pixels here) blacks out the sides of a wide picture.
    for (int y : {2, 18, 33}) {
        EXPECT_LT(b.pixel(3, y)[1], 4) << y;
        EXPECT_LT(b.pixel(60, y)[1], 4) << y;
    }
    EXPECT_GT(b.pixel(20, 18)[1], 30);
}

TEST(BleachBypass, StehtStillUndEntsaettigt) {
    const std::string n = "Film Bleach-Bypass";
    Pruefstand p{nur<NativFOBleachBypass>()};
    p.nativ.option(n, "saat", "5");
    // A bright vertical line on grey stays in its column frame after frame.
    const BGRABild ein = testbild::grau(32, 16, [](int x, int) { return x == 13 ? 250 : 70; });
    for (int i = 0; i < 4; ++i) {
        const BGRABild a = p.rendern(ein, {n}, i / 30.0);
        for (int y = 2; y < 14; ++y) {
            EXPECT_GT(a.pixel(13, y)[1], a.pixel(12, y)[1] + 40) << i << " " << y;
            EXPECT_GT(a.pixel(13, y)[1], a.pixel(14, y)[1] + 40) << i << " " << y;
        }
    }
    // Saturated green loses colour.
    const BGRABild gruen = testbild::flach(16, 12, 30, 200, 40);
    const BGRABild b = p.rendern(gruen, {n}, 0.2);
    const uint8_t* q = b.pixel(8, 6);
    EXPECT_LT(q[1] - std::max(q[0], q[2]), 200 - 40);
}

TEST(BleachBypass, WieImGoldbild) {
    const std::string n = "Film Bleach-Bypass";
    Pruefstand p{nur<NativFOBleachBypass>()};
    p.nativ.option(n, "saat", "1234");
    const BGRABild a = p.rendern(szene(64, 48), {n}, 0.5);
    EXPECT_TRUE(goldbild::gleich(a, "filmoptik/bleach", p.gpu.beschreibung()));
    p.nativ.option(n, "art", "Negativ");
    const BGRABild b = p.rendern(szene(64, 48), {n}, 0.5);
    EXPECT_TRUE(goldbild::gleich(b, "filmoptik/bleach-negativ", p.gpu.beschreibung()));
}

}  // namespace
