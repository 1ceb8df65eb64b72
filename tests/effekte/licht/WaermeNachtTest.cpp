// Thermal image and night vision.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Goldbild.h"
#include "GpuTestHilfen.h"
#include "LichtReferenz.h"
#include "NativLaNachtsicht.h"
#include "NativLaWaermebild.h"

namespace {

int median(const BGRABild& b, int kanal, int x0, int y0, int x1, int y1) {
    std::vector<int> v;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) v.push_back(b.pixel(x, y)[kanal]);
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

TEST(Waermebild, SensorAufloesungUndMitteDerPalette) {
    Pruefstand p{lichtreferenz::nur<NativLaWaermebild>()};
    p.nativ.option("Wärmebild", "palette", "Weiss-heiss");
    p.nativ.option("Wärmebild", "anzeige", "Ohne");
    const BGRABild aus = p.rendern(testbild::flach(64, 48, 90, 90, 90), {"Wärmebild"}, 0.0);
    const auto* e = dynamic_cast<NativLaWaermebild*>(p.nativ.effekt("Wärmebild"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->optik().breite(), 320);
    EXPECT_EQ(e->optik().hoehe(), 240);
    // A uniform scene: the spread is limited to 0.03, the mean lands mid-palette
    // (white-hot: 0.03 + 0.97 * 0.5 = 0.515).
    EXPECT_NEAR(lichtreferenz::mittel(aus, 1), 131.0, 8.0);
    EXPECT_EQ(aus.pixel(5, 5)[0], aus.pixel(5, 5)[2]);  // grey
}

TEST(Waermebild, ZuBreiterSensorZeigtDasBildUnveraendert) {
    Pruefstand p{lichtreferenz::nur<NativLaWaermebild>()};
    // 40 x 1 needs a sensor 9600 texels wide: no such texture, so the input shows.
    const BGRABild streifen = testbild::verlauf(40, 1);
    EXPECT_EQ(p.rendern(streifen, {"Wärmebild"}, 0.0), streifen);
    const auto* e = dynamic_cast<NativLaWaermebild*>(p.nativ.effekt("Wärmebild"));
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->erstes());  // nothing was measured yet
    EXPECT_NE(p.rendern(testbild::flach(32, 24, 90, 90, 90), {"Wärmebild"}, 0.04).breite, 0);
    EXPECT_FALSE(e->erstes());
}

TEST(Waermebild, NurDieMessungFolgtAchtProzent) {
    Pruefstand p{lichtreferenz::nur<NativLaWaermebild>()};
    p.nativ.option("Wärmebild", "palette", "Weiss-heiss");
    p.nativ.option("Wärmebild", "anzeige", "Ohne");
    const BGRABild schwarz = testbild::flach(32, 24, 0, 0, 0);
    const BGRABild weiss = testbild::flach(32, 24, 255, 255, 255);
    p.rendern(schwarz, {"Wärmebild"}, 1.0);
    // White is hot (0.85) against a range that has moved only 8 % from black's 0.45.
    EXPECT_GT(lichtreferenz::mittel(p.rendern(weiss, {"Wärmebild"}, 1.04), 1), 250.0);
    // A restart measures afresh.
    EXPECT_NEAR(lichtreferenz::mittel(p.rendern(weiss, {"Wärmebild"}, 0.5), 1), 131.0, 8.0);
}

TEST(Waermebild, SkalaHeissOben) {
    Pruefstand p{lichtreferenz::nur<NativLaWaermebild>()};
    const BGRABild aus = p.rendern(testbild::flach(64, 48, 90, 90, 90), {"Wärmebild"}, 0.0);
    // The scale at the right edge: iron palette, hot (light yellow) at the top, cold (dark) at the bottom.
    const uint8_t* oben = aus.pixel(62, 11);
    const uint8_t* unten = aus.pixel(62, 36);
    EXPECT_GT(oben[2] + oben[1], 400);
    EXPECT_LT(unten[2] + unten[1], 120);
    // Its black frame, one pixel further in, is the palette again.
    EXPECT_NE(aus.pixel(60, 11)[2], oben[2]);
    EXPECT_TRUE(goldbild::gleich(p.rendern(lichtreferenz::szene(64, 48), {"Wärmebild"}, 2.0), "licht/waermebild",
                                 p.gpu.beschreibung()));
    p.nativ.option("Wärmebild", "palette", "Regenbogen");
    EXPECT_TRUE(goldbild::gleich(p.rendern(lichtreferenz::szene(64, 48), {"Wärmebild"}, 2.04),
                                 "licht/waermebild-regenbogen", p.gpu.beschreibung()));
}

TEST(Nachtsicht, SchwarzBleibtBeimGrundwert) {
    Pruefstand p{lichtreferenz::nur<NativLaNachtsicht>()};
    const BGRABild aus = p.rendern(testbild::flach(64, 48, 0, 0, 0), {"Nachtsicht"}, 0.0);
    // Green phosphor at 0.012 above its floor, plus a little noise (sRGB about 42).
    const int g = median(aus, 1, 24, 16, 40, 32);
    EXPECT_GE(g, 36);
    EXPECT_LE(g, 50);
    // Outside the eyepiece nothing.
    EXPECT_EQ(aus.pixel(0, 0)[1], 0);
    // Without a tube the picture is neither cut nor distorted.
    p.nativ.option("Nachtsicht", "röhre", "Ohne");
    const BGRABild ohne = p.rendern(testbild::flach(64, 48, 0, 0, 0), {"Nachtsicht"}, 0.04);
    EXPECT_GT(ohne.pixel(0, 0)[1], 25);
}

TEST(Nachtsicht, NeueGroesseStartetDieNachleuchtdauerNeu) {
    const BGRABild gross = testbild::flach(64, 48, 100, 100, 100);
    const BGRABild klein = testbild::flach(48, 36, 100, 100, 100);
    Pruefstand p{lichtreferenz::nur<NativLaNachtsicht>()};
    for (int i = 0; i < 3; ++i) p.rendern(gross, {"Nachtsicht"}, i / 30.0);
    const BGRABild gewechselt = p.rendern(klein, {"Nachtsicht"}, 0.1);
    const BGRABild danach = p.rendern(klein, {"Nachtsicht"}, 0.14);
    const auto* e = dynamic_cast<NativLaNachtsicht*>(p.nativ.effekt("Nachtsicht"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->zustand().breite(), 48);
    EXPECT_EQ(e->zustand().hoehe(), 36);

    // The frame after the change starts from its own signal, like a first frame.
    Pruefstand frisch{lichtreferenz::nur<NativLaNachtsicht>()};
    EXPECT_LE(testbild::maxAbweichung(gewechselt, frisch.rendern(klein, {"Nachtsicht"}, 0.1)), 1);
    // The next one carries the persistence, unlike a first frame.
    Pruefstand zweiter{lichtreferenz::nur<NativLaNachtsicht>()};
    EXPECT_GT(testbild::maxAbweichung(danach, zweiter.rendern(klein, {"Nachtsicht"}, 0.14)), 8);
}

TEST(Nachtsicht, WieImGoldbild) {
    Pruefstand p{lichtreferenz::nur<NativLaNachtsicht>()};
    const BGRABild szene = lichtreferenz::szene(64, 48);
    EXPECT_TRUE(goldbild::gleich(p.rendern(szene, {"Nachtsicht"}, 1.0), "licht/nachtsicht", p.gpu.beschreibung()));
    p.nativ.option("Nachtsicht", "röhre", "Binokular");
    p.nativ.option("Nachtsicht", "phosphor", "Weiss (P45)");
    EXPECT_TRUE(goldbild::gleich(p.rendern(szene, {"Nachtsicht"}, 1.04), "licht/nachtsicht-binokular-weiss",
                                 p.gpu.beschreibung()));
}

}  // namespace
