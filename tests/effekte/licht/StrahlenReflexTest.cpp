// Light rays and sun flare.

#include <gtest/gtest.h>

#include "Goldbild.h"
#include "GpuTestHilfen.h"
#include "LichtReferenz.h"
#include "NativLaLichtstrahlen.h"
#include "NativLaSonnenreflex.h"

namespace {

// Probes two light effects by comparing a rendered frame with its own input, so that only light
// added by the effect counts, and then pins their look with golden pictures. The helper returns
// the green byte of a BGRA pixel as an int, which lets the differences go negative.
int gruen(const BGRABild& b, int x, int y) { return b.pixel(x, y)[1]; }

TEST(Lichtstrahlen, OhneGlanzlichterKeineStrahlen) {
    Pruefstand p{lichtreferenz::nur<NativLaLichtstrahlen>()};
    // Nothing reaches the lowest threshold 0.25: the mask is black.
    const BGRABild dunkel = testbild::rauschen(48, 36, 3);
    BGRABild halb = dunkel;
    // Halving caps each colour byte at 127, about 0.21 in linear light and so below 0.25; the
    // fourth byte, alpha, stays as it is.
    for (size_t i = 0; i < halb.daten.size(); ++i)
        if (i % 4 != 3) halb.daten[i] = static_cast<uint8_t>(halb.daten[i] / 2);
    EXPECT_LE(testbild::maxAbweichung(p.rendern(halb, {"Lichtstrahlen"}, 0.0), halb), 1);
}

TEST(Lichtstrahlen, SonneObenStrahltNachUnten) {
    Pruefstand p{lichtreferenz::nur<NativLaLichtstrahlen>()};
    p.nativ.option("Lichtstrahlen", "quelle", "Sonne oben");
    // The only highlight is a white 8 x 8 square at columns 28 to 35, rows 8 to 15.
    const BGRABild bild = testbild::grau(64, 48, [](int x, int y) { return x >= 28 && x < 36 && y >= 8 && y < 16 ? 255 : 30; });
    const BGRABild aus = p.rendern(bild, {"Lichtstrahlen"}, 0.0);
    ASSERT_EQ(aus.breite, 64);
    // The three probes lie outside the square: 19 rows below its last row, 6 above its first, and
    // 17 columns to its right.
    const int unten = gruen(aus, 32, 34) - gruen(bild, 32, 34);
    const int oben = gruen(aus, 32, 2) - gruen(bild, 32, 2);
    const int seitlich = gruen(aus, 52, 12) - gruen(bild, 52, 12);
    EXPECT_GT(unten, 20);
    // The floor of 1 keeps a zero or negative gain from emptying the comparison; a gain of 10
    // above demands more than 30 below.
    EXPECT_GT(unten, 3 * std::max(oben, 1));
    EXPECT_GT(unten, 3 * std::max(seitlich, 1));
    // The same light from the brightest area itself spreads in every direction.
    p.nativ.option("Lichtstrahlen", "quelle", "Hellster Bereich");
    const BGRABild rund = p.rendern(bild, {"Lichtstrahlen"}, 0.04);
    // Measured against the earlier mode: if that added 4 above the square, this one must add more
    // than 14.
    EXPECT_GT(gruen(rund, 32, 2) - gruen(bild, 32, 2), oben + 10);
}

TEST(Lichtstrahlen, WieImGoldbild) {
    Pruefstand p{lichtreferenz::nur<NativLaLichtstrahlen>()};
    EXPECT_TRUE(goldbild::gleich(p.rendern(lichtreferenz::szene(48, 36), {"Lichtstrahlen"}, 1.0), "licht/lichtstrahlen",
                                 p.gpu.beschreibung()));
}

TEST(Sonnenreflex, DunklesBildBekommtFastNichts) {
    Pruefstand p{lichtreferenz::nur<NativLaSonnenreflex>()};
    const BGRABild grau = testbild::flach(48, 36, 40, 40, 40);
    EXPECT_LE(testbild::maxAbweichung(p.rendern(grau, {"Sonnenreflex"}, 0.0), grau), 1);
}

TEST(Sonnenreflex, WieImGoldbild) {
    Pruefstand p{lichtreferenz::nur<NativLaSonnenreflex>()};
    const BGRABild szene = lichtreferenz::szene(64, 48);
    EXPECT_TRUE(goldbild::gleich(p.rendern(szene, {"Sonnenreflex"}, 1.0), "licht/sonnenreflex", p.gpu.beschreibung()));
    // Five blades of a vintage lens: ten spikes, larger ghosts, a veil.
    p.nativ.option("Sonnenreflex", "blende", "5 Lamellen");
    // Both options act together on the next render, which reuses the same scene.
    p.nativ.option("Sonnenreflex", "objektiv", "Vintage");
    EXPECT_TRUE(goldbild::gleich(p.rendern(szene, {"Sonnenreflex"}, 3.0), "licht/sonnenreflex-vintage",
                                 p.gpu.beschreibung()));
}

}  // namespace
