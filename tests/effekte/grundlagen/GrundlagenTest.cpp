// Mosaic, blur and snapshot.

#include <gtest/gtest.h>

#include <cmath>

#include "Goldbild.h"
#include "GpuTestHilfen.h"
#include "NativBlur.h"
#include "NativMosaik.h"
#include "NativZeitlupe.h"
#include "Zeit.h"

namespace {

Effektliste grundlagen() {
    Effektliste l;
    effektAnmelden<NativMosaik>(l);
    effektAnmelden<NativBlur>(l);
    effektAnmelden<NativZeitlupe>(l);
    return l;
}

// Pixel (x, y) of cell (cx, cy) in a picture of 3w x 3h.
bool zellenGleich(const BGRABild& a, int ax, int ay, const BGRABild& b, int bx, int by, int w, int h, int toleranz) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                if (std::abs(a.pixel(ax * w + x, ay * h + y)[k] - b.pixel(bx * w + x, by * h + y)[k]) > toleranz)
                    return false;
    return true;
}

TEST(Mosaik, ErstesBildNeunLebendeZellenDannNurObenLinks) {
    Pruefstand p{grundlagen()};
    const BGRABild erstes = testbild::verlauf(24, 18);
    const BGRABild a = p.rendern(erstes, {"Mosaik"}, 0.0);
    ASSERT_EQ(a.breite, 24);
    for (int c = 0; c < 9; ++c) EXPECT_TRUE(zellenGleich(a, 0, 0, a, c % 3, c / 3, 8, 6, 1)) << c;
    // Cell content is the whole picture reduced: its corners are the picture's corners.
    EXPECT_LE(std::abs(a.pixel(0, 0)[0] - erstes.pixel(1, 1)[0]), 20);
    EXPECT_GT(a.pixel(7, 0)[0], 200);  // blue rises to the right within the cell

    const BGRABild zweites = testbild::flach(24, 18, 5, 250, 9);
    const BGRABild b = p.rendern(zweites, {"Mosaik"}, 0.033);
    EXPECT_TRUE(zellenGleich(b, 0, 0, zweites, 0, 0, 8, 6, 0));  // the live cell
    for (int c = 1; c < 9; ++c) EXPECT_TRUE(zellenGleich(b, c % 3, c / 3, a, c % 3, c / 3, 8, 6, 0)) << c;
    // A jump in time does not restart the grid.
    const BGRABild c = p.rendern(zweites, {"Mosaik"}, 5.0);
    EXPECT_TRUE(zellenGleich(c, 2, 2, a, 2, 2, 8, 6, 0));

    // Another effect and back: the grid starts again.
    p.rendern(zweites, {"Blur"}, 5.1);
    const BGRABild d = p.rendern(zweites, {"Mosaik"}, 5.2);
    for (int k = 0; k < 9; ++k) EXPECT_TRUE(zellenGleich(d, k % 3, k / 3, zweites, 0, 0, 8, 6, 0)) << k;
    // So does a new height.
    p.rendern(erstes, {"Mosaik"}, 5.3);
    const BGRABild niedrig = testbild::flach(24, 9, 77, 66, 55);
    const BGRABild e = p.rendern(niedrig, {"Mosaik"}, 5.4);
    EXPECT_EQ(e, niedrig);
}

TEST(Blur, FlacheFarbeBleibtUndDerRandWiederholtSich) {
    Pruefstand p{grundlagen()};
    const BGRABild flach = testbild::flach(20, 14, 13, 128, 251);
    EXPECT_LE(testbild::maxAbweichung(p.rendern(flach, {"Blur"}, 0.0), flach), 1);

    // Rows of one value each: the horizontal pass changes nothing, the
    // vertical one is the 9-fetch filter with the edge rows repeated.
    const int w = 8, h = 24;
    auto f = [](int y) { return y < 12 ? 20.0 : 230.0; };
    const BGRABild stufe = testbild::grau(w, h, [&](int, int y) { return f(y); });
    const BGRABild aus = p.rendern(stufe, {"Blur"}, 0.1);
    const double gew[4] = {0.25759609, 0.12631091, 0.03498095, 0.00410725};
    const double ab[4] = {1.44475312, 3.37337816, 5.30712187, 7.0};
    auto linear = [&](double y) {  // texture row coordinate, clamped to the edge
        const double q = std::clamp(y, 0.0, double(h - 1));
        const int i = static_cast<int>(std::floor(q));
        const double t = q - i;
        return f(i) * (1 - t) + f(std::min(i + 1, h - 1)) * t;
    };
    for (int y = 0; y < h; ++y) {
        double v = 0.15400959 * f(y);
        for (int k = 0; k < 4; ++k) v += gew[k] * (linear(y + ab[k]) + linear(y - ab[k]));
        EXPECT_LE(std::abs(aus.pixel(3, y)[1] - v), 1.5) << y;
    }
    EXPECT_EQ(aus.pixel(3, 0)[1], 20);  // far from the step, the clamped edge keeps the value
}

TEST(Zeitlupe, HaeltJedesBildMindestensEineFuenftelsekunde) {
    Pruefstand p{grundlagen()};
    Zeit::Ersatz uhr(50.0);
    double letzterWechsel = -1;
    int wechsel = 0;
    BGRABild zuletzt;
    BGRABild gehalten;
    for (int i = 0; i < 60; ++i) {
        const double t = 50.0 + i / 60.0;
        uhr.setzen(t);
        const BGRABild ein = testbild::flach(8, 6, static_cast<uint8_t>(i * 4), 0, 0);
        const BGRABild aus = p.rendern(ein, {"Slow Motion Snapshot"}, i / 60.0);
        if (aus != zuletzt) {
            if (letzterWechsel >= 0) {
                EXPECT_GE(t - letzterWechsel, 0.2) << i;
            }
            EXPECT_EQ(aus, ein) << i;  // a new snapshot is the current frame
            letzterWechsel = t;
            ++wechsel;
        }
        zuletzt = aus;
    }
    EXPECT_GE(wechsel, 4);
    EXPECT_LE(wechsel, 5);
    // A new height takes a snapshot at once.
    const BGRABild niedrig = testbild::flach(8, 3, 1, 2, 3);
    EXPECT_EQ(p.rendern(niedrig, {"Slow Motion Snapshot"}, 1.01), niedrig);
}

TEST(Grundlagen, GleichesBildGibtGleicheBytes) {
    Pruefstand p{grundlagen()};
    const BGRABild bild = testbild::rauschen(30, 22, 7);
    for (const char* name : {"Blur"}) {
        const BGRABild a = p.rendern(bild, {name}, 0.0);
        const BGRABild b = p.rendern(bild, {name}, 0.1);
        EXPECT_EQ(a, b) << name;
    }
}

}  // namespace

// The blur of a gradient at a fixed time, against its stored picture.
TEST(Grundlagen, BlurWieImGoldbild) {
    Pruefstand p{grundlagen()};
    const BGRABild aus = p.rendern(testbild::verlauf(48, 32), {"Blur"}, 1.0);
    EXPECT_TRUE(goldbild::gleich(aus, "grundlagen/blur", p.gpu.beschreibung()));
}
