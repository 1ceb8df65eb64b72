// Snowfall, heat shimmer and underwater.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Goldbild.h"
#include "GpuTestHilfen.h"
#include "LichtReferenz.h"
#include "NativLaHitze.h"
#include "NativLaSchnee.h"
#include "NativLaUnterwasser.h"

namespace {

// Renders small synthetic pictures through one effect at a time and checks the returned bytes,
// either against numeric bounds or against stored golden pictures. Each test builds its own
// Pruefstand, so an option set through p.nativ holds for that test's later renders and does not
// reach the next test. The caustics check also reads the effect's intermediate float texture,
// which is why it renders a frame first.
TEST(Schnee, FlockenBleibenAufSchwarzSichtbar) {
    Pruefstand p{lichtreferenz::nur<NativLaSchnee>()};
    const BGRABild aus = p.rendern(testbild::flach(64, 48, 0, 0, 0), {"Schneefall"}, 1.0);
    ASSERT_EQ(aus.breite, 64);
    int hellste = 0, dunkelste = 255;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            // Index 1 is green in BGRA order. The explicit <int> is needed because a byte and an
            // int would give std::max conflicting deduced types.
            hellste = std::max<int>(hellste, aus.pixel(x, y)[1]);
            dunkelste = std::min<int>(dunkelste, aus.pixel(x, y)[1]);
        }
    // The veil of 0.08 brightness at 7 %, and flakes of at least 0.06 over it.
    EXPECT_GE(dunkelste, 15);
    // Taken as linear light, 0.08 * 0.07 = 0.0056 encodes to about 17 in sRGB, inside the range 15
    // to 22.
    EXPECT_LE(dunkelste, 22);
    EXPECT_GT(hellste, 45);
}

TEST(Schnee, WieImGoldbild) {
    Pruefstand p{lichtreferenz::nur<NativLaSchnee>()};
    const BGRABild szene = lichtreferenz::szene(64, 48);
    EXPECT_TRUE(goldbild::gleich(p.rendern(szene, {"Schneefall"}, 1.0), "licht/schnee", p.gpu.beschreibung()));
    p.nativ.option("Schneefall", "stärke", "Schneesturm");
    p.nativ.option("Schneefall", "fokus", "Fern");
    EXPECT_TRUE(goldbild::gleich(p.rendern(szene, {"Schneefall"}, 1.5), "licht/schnee-sturm-fern", p.gpu.beschreibung()));
}

TEST(Hitze, BodenFlimmertKaumImOberenViertel) {
    Pruefstand p{lichtreferenz::nur<NativLaHitze>()};
    // Noise makes even a small displacement change pixel values; a flat picture would hide it.
    const BGRABild bild = testbild::rauschen(64, 48, 5);
    const BGRABild boden = p.rendern(bild, {"Hitzeflimmern"}, 1.0);
    p.nativ.option("Hitzeflimmern", "quelle", "Ganzes Bild");
    const BGRABild ganz = p.rendern(bild, {"Hitzeflimmern"}, 1.0);
    const double bodenOben = lichtreferenz::abweichung(boden, bild, 0, 12);
    EXPECT_LT(bodenOben, 0.25 * lichtreferenz::abweichung(ganz, bild, 0, 12));
    // Rows 36 to 47 are the bottom quarter, rows 0 to 11 the top one.
    EXPECT_GT(lichtreferenz::abweichung(boden, bild, 36, 48), 3.0 * bodenOben);
    EXPECT_GT(lichtreferenz::abweichung(ganz, bild, 0, 12), 4.0);
}

TEST(Hitze, WieImGoldbild) {
    Pruefstand p{lichtreferenz::nur<NativLaHitze>()};
    EXPECT_TRUE(goldbild::gleich(p.rendern(lichtreferenz::szene(48, 36), {"Hitzeflimmern"}, 1.0), "licht/hitze",
                                 p.gpu.beschreibung()));
}

TEST(Unterwasser, KaustikHoechstensAcht) {
    Pruefstand p{lichtreferenz::nur<NativLaUnterwasser>()};
    for (const char* tiefe : {"Flach (2 m)", "Tief (12 m)"}) {
        p.nativ.option("Unterwasser", "tiefe", tiefe);
        ASSERT_EQ(p.rendern(lichtreferenz::szene(64, 48), {"Unterwasser"}, 3.0).breite, 64);
        const auto* e = dynamic_cast<NativLaUnterwasser*>(p.nativ.effekt("Unterwasser"));
        ASSERT_TRUE(e && e->kaustik());
        EXPECT_EQ(e->kaustik().breite(), 32);
        EXPECT_EQ(e->kaustik().hoehe(), 24);
        // The raw size is in bytes, so it is divided down to a count of floats, four per texel.
        std::vector<float> k(e->kaustik().rohGroesse() / sizeof(float));
        ASSERT_TRUE(e->kaustik().rohAuslesen(k.data(), k.size() * sizeof(float)));
        float groesste = 0, kleinste = 1e9f;
        // Every fourth float is alpha and would distort both extremes.
        for (size_t i = 0; i < k.size(); ++i)
            if (i % 4 != 3) {
                groesste = std::max(groesste, k[i]);
                kleinste = std::min(kleinste, k[i]);
            }
        EXPECT_LE(groesste, 8.0f) << tiefe;
        // A peak above 1 rules out a texture that is constant at 1 or only dims.
        EXPECT_GT(groesste, 1.0f) << tiefe;
        EXPECT_GT(kleinste, 0.0f) << tiefe;
    }
}

TEST(Unterwasser, BelichtungHebtDieTiefeWiederAn) {
    Pruefstand p{lichtreferenz::nur<NativLaUnterwasser>()};
    const BGRABild bild = lichtreferenz::szene(48, 36);
    const double fuenfMeter = lichtreferenz::mittel(p.rendern(bild, {"Unterwasser"}, 2.0), 1);
    p.nativ.option("Unterwasser", "tiefe", "Tief (12 m)");
    const double tief = lichtreferenz::mittel(p.rendern(bild, {"Unterwasser"}, 2.04), 1);
    // If the first mean is 100, the deep one must land between 60 and 100: lifted by exposure, yet
    // still darker.
    EXPECT_GT(tief, 0.6 * fuenfMeter);
    EXPECT_LT(tief, fuenfMeter);
}

TEST(Unterwasser, WieImGoldbild) {
    Pruefstand p{lichtreferenz::nur<NativLaUnterwasser>()};
    EXPECT_TRUE(goldbild::gleich(p.rendern(lichtreferenz::szene(48, 36), {"Unterwasser"}, 1.0), "licht/unterwasser",
                                 p.gpu.beschreibung()));
}

}  // namespace
