// The ten styles on llvmpipe: each member's own edge cases on flat and
// synthetic frames, one golden picture per member, a 1 x 1 target, and the
// same bytes for the same frame (no member reads time or sound).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Goldbild.h"
#include "KmEffekt.h"
#include "KmTestHilfen.h"

namespace {

Effektliste kmStileTestFamilie() {
    Effektliste l;
    NativKunstMalerei::effekte(l);
    return l;
}

// Per channel |a - b| within `tol` (b given as r, g, b in 0..1).
bool nahe(const uint8_t* px, float r, float g, float b, int tol) {
    return std::abs(px[2] - r * 255.0f) <= tol && std::abs(px[1] - g * 255.0f) <= tol &&
           std::abs(px[0] - b * 255.0f) <= tol;
}

TEST(KmStile, GoldbilderEinPixelUndGleicheBytes) {
    Pruefstand p{kmStileTestFamilie()};
    ASSERT_EQ(p.nativ.namen().size(), 10u);
    const BGRABild szene = kmtest::szene(64, 48);
    const BGRABild punkt = testbild::flach(1, 1, 30, 200, 250);
    const char* datei[] = {"oel", "aquarell", "bleistift", "comic", "popart",
                           "kirchenfenster", "punkte", "holzschnitt", "kreide", "pastell"};
    double t = 0.0;
    for (size_t i = 0; i < p.nativ.namen().size(); ++i) {
        const std::string name = p.nativ.namen()[i];
        const BGRABild a = p.rendern(szene, {name}, t);
        EXPECT_TRUE(goldbild::gleich(a, std::string("malerei/") + datei[i], p.gpu.beschreibung())) << name;
        // A later time and a restart give the same bytes.
        EXPECT_EQ(p.rendern(szene, {name}, t + 0.5), a) << name;
        const BGRABild ein = p.rendern(punkt, {name}, t + 0.6);
        EXPECT_EQ(ein.breite, 1) << name;
        EXPECT_EQ(ein.daten[3], 255) << name;
        EXPECT_EQ(p.rendern(szene, {name}, t + 0.7), a) << name;
        t += 2.0;
    }
    EXPECT_FALSE(p.nativ.fehler()) << *p.nativ.fehler();
}

TEST(KmStile, ComicPunkteTuscheUndWeiss) {
    Pruefstand p{kmStileTestFamilie()};
    // Mid-grey (dark 0.5): full dots of 0.85 x the tone (121) on light
    // paper (221); the dots are only 2.25 pixels apart at this scale.
    const BGRABild grau = p.rendern(testbild::flach(64, 48, 128, 128, 128), {"Comic"}, 0.0);
    int punkt = 0, papier = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const int g = grau.pixel(x, y)[1];
            EXPECT_GE(g, 119);
            EXPECT_LE(g, 223);
            punkt += g < 128;
            papier += g >= 192;
        }
    EXPECT_GT(punkt, 64 * 48 / 8);
    EXPECT_GT(papier, 64 * 48 / 16);
    // Black turns to ink; white shows no dots.
    const BGRABild schwarz = p.rendern(testbild::flach(64, 48, 0, 0, 0), {"Comic"}, 0.0);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_TRUE(nahe(schwarz.pixel(x, y), 0.05f, 0.04f, 0.06f, 1)) << x << "," << y;
    const BGRABild weiss = testbild::flach(64, 48, 255, 255, 255);
    EXPECT_LE(testbild::maxAbweichung(p.rendern(weiss, {"Comic"}, 0.0), weiss), 1);
    // Manga: grey tones only, grey dots (the ink stays a near-black of its own).
    p.nativ.option("Comic", "variante", "Manga");
    const BGRABild manga = p.rendern(kmtest::szene(64, 48), {"Comic"}, 0.1);
    int grauPx = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint8_t* q = manga.pixel(x, y);
            const int spanne = std::max({q[0], q[1], q[2]}) - std::min({q[0], q[1], q[2]});
            ASSERT_LE(spanne, 6) << x << "," << y;
            grauPx += spanne <= 1;
        }
    EXPECT_GT(grauPx, 64 * 48 * 8 / 10);
}

// The palette's lightest tone of colour index `i` in set `satz`.
struct Ton {
    float r, g, b;
};
constexpr Ton kHellste[2][4] = {
    {{1.00f, 0.92f, 0.30f}, {1.00f, 0.97f, 0.60f}, {0.75f, 1.00f, 0.80f}, {1.00f, 0.75f, 0.85f}},
    {{1.00f, 1.00f, 0.20f}, {0.30f, 1.00f, 0.30f}, {1.00f, 0.90f, 0.90f}, {0.00f, 1.00f, 0.60f}},
};

TEST(KmStile, PopArtKachelfarben) {
    Pruefstand p{kmStileTestFamilie()};
    const BGRABild weiss = testbild::flach(72, 54, 255, 255, 255);
    // White is the lightest tone of each tile's palette, times the print's grain.
    const auto pruefen = [&](int n, int satz, const std::vector<int>& indizes) {
        const BGRABild aus = p.rendern(weiss, {"Pop-Art"}, 0.0);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const Ton& t = kHellste[satz][indizes[static_cast<size_t>(j * n + i)]];
                const uint8_t* px = aus.pixel((2 * i + 1) * 72 / (2 * n), (2 * j + 1) * 54 / (2 * n));
                EXPECT_TRUE(nahe(px, t.r * 0.985f, t.g * 0.985f, t.b * 0.985f, 11))
                    << n << "x" << n << " Kachel " << i << "," << j << ": " << int(px[2]) << " " << int(px[1]) << " "
                    << int(px[0]);
            }
        return aus;
    };
    const BGRABild zwei = pruefen(2, 0, {0, 1, 3, 0});
    // Light joints between the tiles (a quarter of a pixel wide here).
    EXPECT_GT(zwei.pixel(36, 13)[0], zwei.pixel(18, 13)[0] + 30);
    p.nativ.option("Pop-Art", "raster", "3x3");
    p.nativ.option("Pop-Art", "farben", "Neon");
    pruefen(3, 1, {0, 1, 2, 2, 3, 0, 0, 1, 2});
    p.nativ.option("Pop-Art", "raster", "1x1");
    p.nativ.option("Pop-Art", "farben", "Mervik");
    const BGRABild eins = pruefen(1, 0, {0});
    EXPECT_TRUE(nahe(eins.pixel(36, 13), 1.0f * 0.985f, 0.92f * 0.985f, 0.30f * 0.985f, 11));  // no joints
}

TEST(KmStile, KirchenfensterBleiUndAbendlicht) {
    Pruefstand p{kmStileTestFamilie()};
    const BGRABild grau = testbild::flach(64, 48, 140, 140, 140);
    const BGRABild tag = p.rendern(grau, {"Kirchenfenster"}, 0.0);
    p.nativ.option("Kirchenfenster", "licht", "Abend");
    const BGRABild abend = p.rendern(grau, {"Kirchenfenster"}, 0.1);
    // Lead between the cells: dark pixels.
    int blei = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) blei += tag.pixel(x, y)[1] < 96;
    EXPECT_GT(blei, 64 * 48 / 10);
    // Evening light is warm and rises from the left to the right edge.
    EXPECT_GT(kmtest::mittel(abend, 2) / kmtest::mittel(abend, 0), 1.5 * kmtest::mittel(tag, 2) / kmtest::mittel(tag, 0));
    double links = 0, rechts = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 8; ++x) {
            links += abend.pixel(x, y)[2] - tag.pixel(x, y)[2];
            rechts += abend.pixel(63 - x, y)[2] - tag.pixel(63 - x, y)[2];
        }
    EXPECT_GT(rechts, links + 8 * 48 * 10);
}

TEST(KmStile, PointillismusReinOhneKomplementaer) {
    Pruefstand p{kmStileTestFamilie()};
    // Dark orange (luma below 0.5): complementary dabs turn blue.
    const BGRABild orange = testbild::flach(64, 48, 13, 90, 205);
    const auto blau = [](const BGRABild& b) {
        int n = 0;
        for (int y = 0; y < b.hoehe; ++y)
            for (int x = 0; x < b.breite; ++x) n += b.pixel(x, y)[0] > b.pixel(x, y)[2];
        return n;
    };
    EXPECT_GT(blau(p.rendern(orange, {"Pointillismus"}, 0.0)), 20);
    p.nativ.option("Pointillismus", "mischung", "Rein");
    const BGRABild rein = p.rendern(orange, {"Pointillismus"}, 0.1);
    EXPECT_EQ(blau(rein), 0);
    // Neighbouring hues remain: not every dab is the picture's orange.
    int anders = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) anders += rein.pixel(x, y)[1] < 60 || rein.pixel(x, y)[1] > 120;
    EXPECT_GT(anders, 64 * 48 / 20);
}

TEST(KmStile, AquarellHellWirdPapier) {
    Pruefstand p{kmStileTestFamilie()};
    // A bright, flat area is bare paper whatever its hue.
    const BGRABild gelb = p.rendern(testbild::flach(64, 48, 150, 250, 255), {"Aquarell"}, 0.0);
    const BGRABild tuerkis = p.rendern(testbild::flach(64, 48, 250, 255, 190), {"Aquarell"}, 0.1);
    EXPECT_LE(testbild::maxAbweichung(gelb, tuerkis), 1);
    EXPECT_NEAR(kmtest::mittel(gelb, 0), 0.93 * 0.99 * 255, 4);
}

TEST(KmStile, BleistiftHolzKreidePastell) {
    Pruefstand p{kmStileTestFamilie()};
    const BGRABild weiss = testbild::flach(64, 48, 255, 255, 255);
    const BGRABild schwarz = testbild::flach(64, 48, 0, 0, 0);
    // Pencil: white is paper with grain only; black carries dark hatching.
    const BGRABild papier = p.rendern(weiss, {"Bleistiftskizze"}, 0.0);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_NEAR(papier.pixel(x, y)[0], 0.93 * 0.995 * 255, 0.93 * 0.03 * 255 + 2) << x << "," << y;
    const BGRABild dunkel = p.rendern(schwarz, {"Bleistiftskizze"}, 0.1);
    EXPECT_LT(kmtest::mittel(dunkel, 1), 0.6 * kmtest::mittel(papier, 1));

    // Woodcut in red: black is inked throughout, white is paper.
    p.nativ.option("Holzschnitt", "farbe", "Rot");
    const BGRABild rot = p.rendern(schwarz, {"Holzschnitt"}, 0.2);
    EXPECT_GT(kmtest::mittel(rot, 2), 2.5 * kmtest::mittel(rot, 1));
    EXPECT_NEAR(kmtest::mittel(rot, 2), 0.62 * 255, 0.62 * 255 * 0.15);
    const BGRABild holzPapier = p.rendern(weiss, {"Holzschnitt"}, 0.3);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_NEAR(holzPapier.pixel(x, y)[0], 0.84 * 0.985 * 255, 0.84 * 0.035 * 255 + 2) << x << "," << y;

    // Chalk: a black picture shows the board, green or black.
    const BGRABild gruen = p.rendern(schwarz, {"Kreide auf Tafel"}, 0.4);
    EXPECT_GT(kmtest::mittel(gruen, 1), 1.4 * kmtest::mittel(gruen, 2));
    p.nativ.option("Kreide auf Tafel", "tafel", "Schwarz");
    const BGRABild tafel = p.rendern(schwarz, {"Kreide auf Tafel"}, 0.5);
    EXPECT_NEAR(kmtest::mittel(tafel, 1) / kmtest::mittel(tafel, 2), 0.085 / 0.08, 0.06);
    EXPECT_LT(kmtest::mittel(tafel, 1), 0.085 * 1.3 * 255);

    // Pastel: dark chalk on light sand paper covers densely.
    const BGRABild pastell = p.rendern(schwarz, {"Pastell"}, 0.6);
    EXPECT_LT(kmtest::mittel(pastell, 1), 0.25 * 0.63 * 255);
}

}  // namespace
