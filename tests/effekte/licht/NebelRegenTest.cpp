// Fog and rain on the pane.

#include <gtest/gtest.h>

#include <cmath>

#include "Goldbild.h"
#include "GpuTestHilfen.h"
#include "LichtReferenz.h"
#include "NativLaNebel.h"
#include "NativLaRegen.h"

namespace {

// Mean absolute difference over rows [y0, y1).
int gleichePixel(const BGRABild& a, const BGRABild& b) {
    int n = 0;
    for (int y = 0; y < a.hoehe; ++y)
        for (int x = 0; x < a.breite; ++x) {
            bool gleich = true;
            for (int k = 0; k < 3; ++k) gleich = gleich && std::abs(a.pixel(x, y)[k] - b.pixel(x, y)[k]) <= 1;
            n += gleich;
        }
    return n;
}

TEST(Nebel, BodennebelLaesstDenHimmelFrei) {
    Pruefstand p{lichtreferenz::nur<NativLaNebel>()};
    const BGRABild bild = testbild::verlauf(64, 48);
    const BGRABild dunst = p.rendern(bild, {"Nebel & Dunst"}, 2.0);
    p.nativ.option("Nebel & Dunst", "variante", "Bodennebel");
    const BGRABild boden = p.rendern(bild, {"Nebel & Dunst"}, 2.04);
    // The top tenth: haze everywhere, ground fog only a fringe near the horizon (0.45).
    const double himmelDunst = lichtreferenz::abweichung(dunst, bild, 0, 5);
    EXPECT_GT(himmelDunst, 50.0);
    EXPECT_LT(lichtreferenz::abweichung(boden, bild, 0, 5), 0.1 * himmelDunst);
    // Below the horizon both fog the picture.
    EXPECT_GT(lichtreferenz::abweichung(boden, bild, 36, 48), 10.0);
}

TEST(Nebel, NebelhelligkeitBleibtInIhrenGrenzen) {
    Pruefstand p{lichtreferenz::nur<NativLaNebel>()};
    p.nativ.option("Nebel & Dunst", "variante", "Nebel");
    // Over black the fog is at most 0.18 (times 0.75 without colour), and visible.
    const BGRABild schwarz = p.rendern(testbild::flach(32, 24, 0, 0, 0), {"Nebel & Dunst"}, 1.0);
    int hellste = 0;
    for (size_t i = 0; i < schwarz.daten.size(); ++i)
        if (i % 4 != 3) hellste = std::max<int>(hellste, schwarz.daten[i]);
    EXPECT_LE(hellste, 118);  // sRGB of 0.18
    EXPECT_GT(schwarz.pixel(16, 2)[1], 60);
    // Over white at most 0.85: the fog dims it, never below.
    const BGRABild weiss = p.rendern(testbild::flach(32, 24, 255, 255, 255), {"Nebel & Dunst"}, 5.0);
    int dunkelste = 255;
    for (size_t i = 0; i < weiss.daten.size(); ++i)
        if (i % 4 != 3) dunkelste = std::min<int>(dunkelste, weiss.daten[i]);
    EXPECT_GE(dunkelste, 235);  // sRGB of 0.85
    EXPECT_LT(weiss.pixel(16, 2)[1], 250);
}

TEST(Nebel, WieImGoldbild) {
    Pruefstand p{lichtreferenz::nur<NativLaNebel>()};
    EXPECT_TRUE(goldbild::gleich(p.rendern(lichtreferenz::szene(48, 36), {"Nebel & Dunst"}, 1.0), "licht/nebel",
                                 p.gpu.beschreibung()));
}

TEST(Regen, ScharferHintergrundUndTropfenVonAnfangAn) {
    Pruefstand p{lichtreferenz::nur<NativLaRegen>()};
    const BGRABild bild = testbild::rauschen(64, 48, 11);
    p.nativ.option("Regen auf der Scheibe", "hintergrund", "Scharf");
    const BGRABild scharf = p.rendern(bild, {"Regen auf der Scheibe"}, 0.0);
    const int frei = gleichePixel(scharf, bild);
    EXPECT_GT(frei, 64 * 48 / 2);      // the pane between the drops shows the picture as it is
    EXPECT_LT(frei, 64 * 48 - 40);     // at time 0 the drops are already there
    p.nativ.option("Regen auf der Scheibe", "hintergrund", "Unscharf");
    EXPECT_LT(gleichePixel(p.rendern(bild, {"Regen auf der Scheibe"}, 0.04), bild), 64 * 48 / 5);
}

TEST(Regen, ReineFunktionDerZeit) {
    Pruefstand p{lichtreferenz::nur<NativLaRegen>()};
    const BGRABild bild = lichtreferenz::szene(48, 36);
    const BGRABild a = p.rendern(bild, {"Regen auf der Scheibe"}, 2.0);
    const BGRABild b = p.rendern(bild, {"Regen auf der Scheibe"}, 2.5);
    EXPECT_NE(a, b);  // the drops move
    EXPECT_EQ(p.rendern(bild, {"Regen auf der Scheibe"}, 2.0), a);
}

TEST(Regen, WieImGoldbild) {
    Pruefstand p{lichtreferenz::nur<NativLaRegen>()};
    const BGRABild szene = lichtreferenz::szene(64, 48);
    EXPECT_TRUE(goldbild::gleich(p.rendern(szene, {"Regen auf der Scheibe"}, 1.0), "licht/regen", p.gpu.beschreibung()));
    p.nativ.option("Regen auf der Scheibe", "menge", "Starkregen");
    p.nativ.option("Regen auf der Scheibe", "hintergrund", "Beschlagen");
    EXPECT_TRUE(goldbild::gleich(p.rendern(szene, {"Regen auf der Scheibe"}, 1.5), "licht/regen-stark-beschlagen",
                                 p.gpu.beschreibung()));
}

}  // namespace
