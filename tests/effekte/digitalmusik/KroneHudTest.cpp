// Spectrum crown and cyber HUD on llvmpipe: the dimmed picture outside the
// crown, the HUD's layers one without the other, golden pictures.

#include <gtest/gtest.h>

#include <cmath>

#include "DigitalMusikHilfen.h"
#include "DmCyberHUD.h"
#include "DmSpektrumKrone.h"
#include "Goldbild.h"

namespace {

using namespace dmtest;

TEST(DmSpektrumKroneBild, KroneUeberDemGedimmtenBild) {
    const std::string n = "Spektrum-Krone";
    Pruefstand p{nurEffekte<DmSpektrumKrone>()};
    const BGRABild ein = szene(64, 48);
    p.rendern(ein, {n}, 1.0, 1.0f, {}, ton(0.2f, 0.5f, 0.8f));
    const BGRABild aus = p.rendern(ein, {n}, 1.0 + 1 / 30.0, 1.0f, {}, ton(0.9f, 0.5f, 0.8f));
    // Far outside the crown the picture is dimmed to 78 %.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{63, 0}, std::pair{0, 47}, std::pair{63, 47}, std::pair{2, 24}})
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(aus.pixel(x, y)[k], 0.78 * ein.pixel(x, y)[k], 1.01) << x << "," << y;
    // Inside the inner circle (radius 0.17 to 0.205 frame heights) it is not.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(aus.pixel(32, 24)[k], ein.pixel(32, 24)[k], 1.01);
    EXPECT_TRUE(goldbild::gleich(aus, "digitalmusik/krone", p.gpu.beschreibung()));
    p.nativ.option(n, "form", "Ringe");
    const BGRABild ringe = p.rendern(ein, {n}, 1.0 + 2 / 30.0, 1.0f, {}, ton(0.9f, 0.5f, 0.8f));
    EXPECT_TRUE(goldbild::gleich(ringe, "digitalmusik/krone-ringe", p.gpu.beschreibung()));
}

TEST(DmCyberHUDBild, EbenenGetrenntUndGoldbild) {
    const std::string n = "Cyber-HUD";
    Pruefstand p{nurEffekte<DmCyberHUD>()};
    const Vier klang = ton(0.0f, 0.3f, 0.6f, 0.4f);
    EXPECT_TRUE(goldbild::gleich(p.rendern(szene(64, 48), {n}, 1.4, 1.0f, {}, klang), "digitalmusik/hud",
                                 p.gpu.beschreibung()));

    // 100 x 75: the corner brackets fall on pixel centres (0.045 W = 0.06 H = 4.5).
    const BGRABild ein = szene(100, 75);
    const double t = 1.5;
    const BGRABild alles = p.rendern(ein, {n}, t, 1.0f, {}, klang);
    // The same instant with one layer only (time stands still, nothing moves).
    p.nativ.option(n, "elemente", "Nur HUD");
    const BGRABild nurHud = p.rendern(ein, {n}, t, 1.0f, {}, klang);
    p.nativ.option(n, "elemente", "Nur Scanlines");
    const BGRABild nurScan = p.rendern(ein, {n}, t, 1.0f, {}, klang);

    // Away from every HUD element "Nur HUD" is the plain picture and
    // "Nur Scanlines" is "Alles"; on a corner bracket they differ.
    const int ruhig[][2] = {{40, 20}, {20, 30}, {25, 45}, {80, 40}, {70, 55}};
    for (const auto& q : ruhig) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(nurHud.pixel(q[0], q[1])[k], ein.pixel(q[0], q[1])[k]) << q[0] << "," << q[1];
            EXPECT_EQ(nurScan.pixel(q[0], q[1])[k], alles.pixel(q[0], q[1])[k]) << q[0] << "," << q[1];
        }
    }
    for (const auto& q : {std::pair{4, 7}, std::pair{7, 4}, std::pair{95, 70}}) {
        int d = 0, e = 0;
        for (int k = 0; k < 3; ++k) {
            d = std::max(d, std::abs(alles.pixel(q.first, q.second)[k] - nurScan.pixel(q.first, q.second)[k]));
            e = std::max(e, std::abs(nurHud.pixel(q.first, q.second)[k] - ein.pixel(q.first, q.second)[k]));
        }
        EXPECT_GT(d, 40) << q.first << "," << q.second;
        EXPECT_GT(e, 40) << q.first << "," << q.second;
    }
    EXPECT_GT(testbild::maxAbweichung(nurScan, ein), 40);  // the hologram changes the picture
}

}  // namespace
