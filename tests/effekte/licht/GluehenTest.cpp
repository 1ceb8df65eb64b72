// Glow: black stays black, white stays white, a 1 x 1 target still runs
// every level, and the glow spreads light around a bright spot.

#include <gtest/gtest.h>

#include "Goldbild.h"
#include "GpuTestHilfen.h"
#include "LichtReferenz.h"
#include "NativLaGluehen.h"

namespace {

TEST(Gluehen, SchwarzBleibtSchwarzWeissBleibtWeiss) {
    Pruefstand p{lichtreferenz::nur<NativLaGluehen>()};
    for (const char* variante : {"Natürlich", "Weich", "Neon"}) {
        p.nativ.option("Glühen", "variante", variante);
        p.nativ.option("Glühen", "stärke", "Kräftig");
        const BGRABild schwarz = testbild::flach(40, 30, 0, 0, 0);
        EXPECT_EQ(p.rendern(schwarz, {"Glühen"}, 0.0), schwarz) << variante;
        const BGRABild weiss = testbild::flach(40, 30, 255, 255, 255);
        EXPECT_EQ(p.rendern(weiss, {"Glühen"}, 0.0), weiss) << variante;
        // Any flat colour: the glow of a flat picture is the picture's own
        // scene light (but neon saturates the glow's colour).
        const BGRABild farbe = testbild::flach(40, 30, 10, 120, 240);
        const int abw = testbild::maxAbweichung(p.rendern(farbe, {"Glühen"}, 0.0), farbe);
        if (std::string(variante) == "Neon")
            EXPECT_GT(abw, 3);
        else
            EXPECT_LE(abw, 1) << variante;
    }
}

TEST(Gluehen, EinPixelZiel) {
    Pruefstand p{lichtreferenz::nur<NativLaGluehen>()};
    const BGRABild ein = testbild::flach(1, 1, 10, 120, 240);
    const BGRABild aus = p.rendern(ein, {"Glühen"}, 0.0);
    ASSERT_EQ(aus.breite, 1);
    // Every level is the pixel itself: the glow is its own scene light, mixed with itself.
    EXPECT_LE(testbild::maxAbweichung(aus, ein), 1);
}

TEST(Gluehen, LichtUmEinenHellenPunkt) {
    Pruefstand p{lichtreferenz::nur<NativLaGluehen>()};
    const BGRABild bild =
        testbild::grau(48, 36, [](int x, int y) { return x >= 22 && x < 26 && y >= 16 && y < 20 ? 255 : 20; });
    const BGRABild aus = p.rendern(bild, {"Glühen"}, 0.0);
    // Beside the spot it is brighter, brighter near than far; nothing gets darker.
    const int nah = aus.pixel(29, 18)[1], fern = aus.pixel(36, 18)[1];
    EXPECT_GT(nah, 30);
    EXPECT_GT(nah, fern);
    EXPECT_GE(fern, 20);
    EXPECT_GE(aus.pixel(0, 0)[1], 20);
    EXPECT_TRUE(goldbild::gleich(p.rendern(lichtreferenz::szene(48, 36), {"Glühen"}, 1.0), "licht/gluehen",
                                 p.gpu.beschreibung()));
}

}  // namespace
