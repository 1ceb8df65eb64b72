// Lens effects: anamorphic streaks, lens faults, vignette.

#include <gtest/gtest.h>

#include "FilmOptikHilfen.h"
#include "Goldbild.h"
#include "NativFOAnamorph.h"
#include "NativFOLinsenfehler.h"
#include "NativFOVignette.h"

namespace {

using namespace filmtest;

TEST(Anamorph, UnterDerSchwelleKeinLicht) {
    const std::string n = "Optik Anamorphe Streifen";
    Pruefstand p{nur<NativFOAnamorph>()};
    // Every channel below 0.56 in linear light (8-bit 194): no light added.
    BGRABild ein = testbild::rauschen(40, 28, 3);
    // Scaling by 190 / 255 caps blue, green and red at 190, just under the 194 named above: 255
    // becomes 190 and 128 becomes 95. Every fourth byte is alpha and keeps its value.
    for (size_t i = 0; i < ein.daten.size(); ++i)
        if (i % 4 != 3) ein.daten[i] = static_cast<uint8_t>(ein.daten[i] * 190 / 255);
    const BGRABild a = p.rendern(ein, {n}, 0.0);
    EXPECT_LE(testbild::maxAbweichung(a, ein), 1);
}

TEST(Anamorph, EinLichtpunktZiehtEinenWaagerechtenStreifen) {
    const std::string n = "Optik Anamorphe Streifen";
    Pruefstand p{nur<NativFOAnamorph>()};
    BGRABild ein = testbild::flach(96, 48, 10, 10, 10);
    // The white block covers columns 44 to 51 and rows 20 to 27, so it is centred in the 96 x 48
    // picture and the streak can be checked on both sides alike.
    for (int y = 20; y < 28; ++y)
        for (int x = 44; x < 52; ++x) {
            uint8_t* q = ein.pixel(x, y);
            q[0] = q[1] = q[2] = 255;
        }
    const BGRABild a = p.rendern(ein, {n}, 0.0);
    // Along the row, far out to the sides: blue light ("Blau"), stronger in blue than red.
    for (int x : {20, 75}) {
        // Both columns lie 24 pixels outside the block (44 - 20 and 75 - 51). The background is
        // 10, so a blue value above 25 there must be added light.
        const uint8_t* q = a.pixel(x, 24);
        EXPECT_GT(q[0], 25) << x;
        EXPECT_GT(q[0], q[2]) << x;
    }
    // Well above and below the row: nothing.
    for (int x : {20, 48, 75}) {
        // Column 48 runs through the block, so light spreading vertically would show there first.
        // The limit of 11 leaves one step over the background of 10.
        EXPECT_LE(a.pixel(x, 4)[0], 11) << x;
        EXPECT_LE(a.pixel(x, 44)[0], 11) << x;
    }
}

TEST(Anamorph, WieImGoldbild) {
    const std::string n = "Optik Anamorphe Streifen";
    Pruefstand p{nur<NativFOAnamorph>()};
    EXPECT_TRUE(goldbild::gleich(p.rendern(szene(64, 48), {n}, 0.0), "filmoptik/anamorph", p.gpu.beschreibung()));
}

TEST(Linsenfehler, DieBildmitteBleibtBisAufDenSchleier) {
    const std::string n = "Optik Linsenfehler";
    Pruefstand p{nur<NativFOLinsenfehler>()};
    // Odd sizes put pixel (16, 12) exactly on the optical centre, 16.5 / 33 = 0.5 and 12.5 / 25 =
    // 0.5, where faults that grow with the distance from the centre vanish.
    const BGRABild ein = testbild::rauschen(33, 25, 9);
    for (const auto& [objektiv, schleier] : {std::pair{"Billig", 0.25}, std::pair{"Tele", 0.1}}) {
        p.nativ.option(n, "objektiv", objektiv);
        const BGRABild a = p.rendern(ein, {n}, 0.0);
        for (int k = 0; k < 3; ++k) {
            const double l = linear8(ein.pixel(16, 12)[k]);
            // The veil mixes linear light l towards 0.9 * l + 0.025. With 0.25, black rises to
            // 0.00625 and white falls to 0.98125; only l = 0.25 keeps its value.
            const int soll = kodiert8(l + (0.9 * l + 0.025 - l) * schleier);
            EXPECT_LE(std::abs(a.pixel(16, 12)[k] - soll), 1) << objektiv << " " << k;
        }
    }
}

TEST(Linsenfehler, WieImGoldbild) {
    const std::string n = "Optik Linsenfehler";
    Pruefstand p{nur<NativFOLinsenfehler>()};
    EXPECT_TRUE(goldbild::gleich(p.rendern(szene(64, 48), {n}, 0.0), "filmoptik/linsenfehler", p.gpu.beschreibung()));
    p.nativ.option(n, "objektiv", "Weitwinkel");
    p.nativ.option(n, "stärke", "Stark");
    EXPECT_TRUE(
        goldbild::gleich(p.rendern(szene(64, 48), {n}, 0.0), "filmoptik/linsenfehler-weit", p.gpu.beschreibung()));
}

// The vignette factor of pixel (x, y) in a w x h picture on the default path.
double vignette(int x, int y, int w, int h) {
    // hd is half the diagonal in units of the picture height, so dividing by it gives r = 0 in the
    // centre and r = 1 at the outer corner for every aspect ratio.
    const double asp = double(w) / h, hd = 0.5 * std::sqrt(asp * asp + 1.0);
    const double nx = ((x + 0.5) / w - 0.5) * asp / hd, ny = ((y + 0.5) / h - 0.5) / hd;
    const double r = std::hypot(nx, ny);
    // This is the cos^4 law written with the tangent, 1 / (1 + tan^2)^2. At r = 1 the factor is 1
    // / 1.1866^2, about 0.71.
    const double natuerlich = 1.0 / std::pow(1.0 + (r * 0.432) * (r * 0.432), 2);
    // Dividing by pi, the area of a unit circle, makes this a share of the full opening. It has to
    // be 1 at r = 0, or the centre could not stay unchanged.
    const double optisch = NativFOVignette::kreisSchnitt(1.0, 1.0, 0.6 * r) / M_PI;
    return natuerlich * optisch;
}

TEST(Vignette, MitteUnveraendertEckenNachNatuerlichemUndOptischemAbfall) {
    const std::string n = "Optik Vignette";
    Pruefstand p{nur<NativFOVignette>()};
    // With odd sizes pixel (20, 15) has r = 0 and a factor of exactly 1, which is why the centre
    // is compared without tolerance.
    const int w = 41, h = 31;
    const BGRABild ein = testbild::flach(w, h, 180, 200, 220);
    const BGRABild a = p.rendern(ein, {n}, 0.0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(a.pixel(20, 15)[k], ein.pixel(20, 15)[k]);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{40, 30}, std::pair{10, 20}, std::pair{40, 15}})
        for (int k = 0; k < 3; ++k) {
            // The falloff multiplies linear light, so the 8-bit value is decoded first and encoded
            // again afterwards; multiplying the encoded value would give another result.
            const int soll = kodiert8(linear8(ein.pixel(x, y)[k]) * vignette(x, y, w, h));
            EXPECT_LE(std::abs(a.pixel(x, y)[k] - soll), 1) << x << " " << y << " " << k;
        }
    // This check does not use vignette(), so it still demands a clearly darker corner if the
    // formula above is changed.
    EXPECT_LT(a.pixel(0, 0)[1], a.pixel(20, 15)[1] - 20);
}

TEST(Vignette, WieImGoldbild) {
    const std::string n = "Optik Vignette";
    Pruefstand p{nur<NativFOVignette>()};
    EXPECT_TRUE(goldbild::gleich(p.rendern(szene(64, 48), {n}, 0.0), "filmoptik/vignette", p.gpu.beschreibung()));
    p.nativ.option(n, "linse", "Petzval");
    EXPECT_TRUE(
        goldbild::gleich(p.rendern(szene(64, 48), {n}, 0.0), "filmoptik/vignette-petzval", p.gpu.beschreibung()));
    p.nativ.option(n, "linse", "Lomo");
    EXPECT_TRUE(goldbild::gleich(p.rendern(szene(64, 48), {n}, 0.0), "filmoptik/vignette-lomo", p.gpu.beschreibung()));
}

}  // namespace
