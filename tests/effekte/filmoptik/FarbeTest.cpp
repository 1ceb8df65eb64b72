// Dye-transfer colour and light leaks: single passes that are pure
// functions of seed and time.

#include <gtest/gtest.h>

#include "FilmOptikHilfen.h"
#include "Goldbild.h"
#include "NativFOLichtlecks.h"
#include "NativFOTechnicolor.h"

namespace {

using namespace filmtest;

TEST(Technicolor, NurDieZeitBestimmtDasBild) {
    // The bench renders whichever effects are named in the list it is given, so this name must
    // match the registered one.
    const std::string n = "Film Technicolor";
    Pruefstand p{nur<NativFOTechnicolor>()};
    // A new effect draws its own seed, so every picture that is compared or repeated needs the
    // seed pinned first.
    p.nativ.option(n, "saat", "321");
    const BGRABild ein = szene(40, 30);
    const BGRABild a = p.rendern(ein, {n}, 2.0);
    EXPECT_TRUE(deckend(a));
    // Two later frames are rendered so that anything carried over from frame to frame would show
    // up when time 2.0 comes round again.
    p.rendern(ein, {n}, 2.5);
    p.rendern(ein, {n}, 2.9);
    EXPECT_EQ(p.rendern(ein, {n}, 2.0), a);  // scrubbing back reproduces the frame
}

TEST(Technicolor, MildMischtVierzigProzentDesEingangs) {
    const std::string n = "Film Technicolor";
    Pruefstand p{nur<NativFOTechnicolor>()};
    p.nativ.option(n, "saat", "321");
    const BGRABild ein = szene(32, 24);
    const BGRABild voll = p.rendern(ein, {n}, 1.0);
    p.nativ.option(n, "anteil", "Mild");
    // Same seed and time as the full print, so the two pictures differ only in the share and the
    // full one can stand in for the print below.
    const BGRABild mild = p.rendern(ein, {n}, 1.0);
    int groesste = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            for (int k = 0; k < 3; ++k) {
                // The mix happens in linear light, not on the stored bytes. For an input of 0 and
                // a print of 255 the linear result is 0.6, which encodes to 203; mixing the bytes
                // would give 153.
                const double soll = 0.4 * linear8(ein.pixel(x, y)[k]) + 0.6 * linear8(voll.pixel(x, y)[k]);
                groesste = std::max(groesste, std::abs(kodiert8(soll) - mild.pixel(x, y)[k]));
            }
    EXPECT_LE(groesste, 2);  // the full print is itself rounded to 8 bits
    EXPECT_GT(testbild::maxAbweichung(voll, ein), 10);  // the print does change colours
}

TEST(Technicolor, WieImGoldbild) {
    const std::string n = "Film Technicolor";
    Pruefstand p{nur<NativFOTechnicolor>()};
    p.nativ.option(n, "saat", "2024");
    EXPECT_TRUE(goldbild::gleich(p.rendern(szene(64, 48), {n}, 3.0), "filmoptik/technicolor", p.gpu.beschreibung()));
    // Options stay set on the effect, so the second picture combines both changes with the seed
    // from above.
    p.nativ.option(n, "art", "2-Farben");
    p.nativ.option(n, "passer", "Versetzt");
    EXPECT_TRUE(
        goldbild::gleich(p.rendern(szene(64, 48), {n}, 3.0), "filmoptik/technicolor-2farben", p.gpu.beschreibung()));
}

TEST(Lichtlecks, AmRandHellerAlsInDerMitteUndNurVonDerZeitAbhaengig) {
    const std::string n = "Film Lichtlecks";
    Pruefstand p{nur<NativFOLichtlecks>()};
    p.nativ.option(n, "saat", "8080");
    // On black, whatever is not zero comes from the leaks.
    const BGRABild schwarz = testbild::flach(48, 32, 0, 0, 0);
    const BGRABild a = p.rendern(schwarz, {n}, 4.0);
    // Light only adds: nothing gets darker, and the leaks sit at the edges.
    double rand = 0, mitte = 0;
    int nRand = 0, nMitte = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
            const double v = a.pixel(x, y)[2];
            const bool amRand = x < 6 || x >= 42 || y < 4 || y >= 28;
            // Columns 18 to 29 and rows 12 to 19, 96 pixels against 672 in the rim, which is why
            // means and not sums are compared.
            const bool inMitte = std::abs(x - 23.5) < 6 && std::abs(y - 15.5) < 4;
            if (amRand) rand += v, ++nRand;
            if (inMitte) mitte += v, ++nMitte;
        }
    EXPECT_GT(rand / nRand, mitte / nMitte);
    // An absolute floor, since a nearly black picture could still pass the comparison above.
    EXPECT_GT(rand / nRand, 5.0);
    p.rendern(schwarz, {n}, 4.5);
    EXPECT_EQ(p.rendern(schwarz, {n}, 4.0), a);
}

TEST(Lichtlecks, BassDimmtBeiStilleUndLeuchtetBeiVollemPegel) {
    const std::string n = "Film Lichtlecks";
    Pruefstand p{nur<NativFOLichtlecks>()};
    p.nativ.option(n, "saat", "8080");
    p.nativ.option(n, "tempo", "Bass");
    const BGRABild grau = testbild::flach(32, 24, 40, 40, 40);
    const BGRABild still = p.rendern(grau, {n}, 2.0, 1.0f, {}, Vier{0, 0, 0, 0});
    // Seed and time match the silent frame, so the leaks sit in the same places and only the
    // levels differ.
    const BGRABild laut = p.rendern(grau, {n}, 2.0, 1.0f, {}, Vier{2.5f, 1.0f, 0, 0});
    long summeStill = 0, summeLaut = 0;
    // Index 2 of each BGRA pixel is red.
    for (size_t i = 2; i < still.daten.size(); i += 4) summeStill += still.daten[i], summeLaut += laut.daten[i];
    EXPECT_GT(summeLaut, summeStill);
    // The grey input alone sums to 40 * 768 = 30720 in red, so even the dimmed leaks must not take
    // light away.
    EXPECT_GE(summeStill, 40L * 32 * 24);
}

TEST(Lichtlecks, WieImGoldbild) {
    const std::string n = "Film Lichtlecks";
    Pruefstand p{nur<NativFOLichtlecks>()};
    p.nativ.option(n, "saat", "606");
    EXPECT_TRUE(goldbild::gleich(p.rendern(szene(64, 48), {n}, 6.0), "filmoptik/lichtlecks", p.gpu.beschreibung()));
    p.nativ.option(n, "farbe", "Regenbogen");
    EXPECT_TRUE(goldbild::gleich(p.rendern(szene(64, 48), {n}, 6.0), "filmoptik/lichtlecks-regenbogen",
                                 p.gpu.beschreibung()));
}

}  // namespace
