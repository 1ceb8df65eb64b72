// ASCII art and hex stream on llvmpipe: the cell grid and its tone, the
// characters drawn upright from the atlas (against a CPU copy of the
// kernels), "00" on black and "FF" on white, golden pictures.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DigitalMusikHilfen.h"
#include "DmAsciiKunst.h"
#include "DmHexStrom.h"
#include "Goldbild.h"

namespace {

using namespace dmtest;

// The tones of the cell texture (alpha of the 16-bit float texels).
std::vector<float> toene(const Textur& t) {
    std::vector<float> roh(static_cast<size_t>(t.breite()) * t.hoehe() * 4);
    EXPECT_TRUE(t.rohAuslesen(roh.data(), roh.size() * sizeof(float)));
    std::vector<float> a;
    for (size_t i = 3; i < roh.size(); i += 4) a.push_back(roh[i]);
    return a;
}

double sKurve(double t) { return t * t * (3 - 2 * t) * 0.6 + 0.4 * t; }

TEST(DmAsciiKunstBild, ZellenTonUndAufrechteZeichen) {
    const std::string n = "ASCII-Kunst";
    Pruefstand p{nurEffekte<DmAsciiKunst>()};
    DmAsciiKunst* e = effektVon<DmAsciiKunst>(p, n);

    // At the working size: 134 columns of 60 rows.
    p.rendern(testbild::flach(384, 288, 90, 90, 90), {n}, 1.0);
    ASSERT_TRUE(e->zellen);
    EXPECT_EQ(e->zellen.breite(), 134);
    EXPECT_EQ(e->zellen.hoehe(), 60);
    EXPECT_EQ(e->reihenfolge.size(), 16u);
    EXPECT_EQ(e->reihenfolge.front(), 0.0f);  // the space has no ink
    const uint32_t zellenId = e->zellen.id();
    const auto reihenfolge = e->reihenfolge;

    // "Grob" at 120 x 800: cells of exactly 12 x 20 pixels, the atlas's own
    // cells, so every pixel reads one atlas texel unfiltered.
    p.nativ.option(n, "zeichen", "Grob");
    const uint8_t g = 150;
    const BGRABild grau = testbild::flach(120, 800, g, g, g);
    p.rendern(grau, {n}, 1.0 + 1 / 30.0);
    EXPECT_EQ(e->zellen.id() == zellenId ? 0 : 1, 1);  // made anew for the new size
    const BGRABild aus = p.rendern(grau, {n}, 1.0 + 2 / 30.0);
    ASSERT_EQ(e->zellen.breite(), 10);
    ASSERT_EQ(e->zellen.hoehe(), 40);
    // A flat picture: lokal = 0.5, the tone the S-curve of 0.415 + 0.25 grey.
    const double l = sKurve(0.415 + 0.25 * (g / 255.0));
    for (float t : toene(e->ton)) EXPECT_NEAR(t, l, 2e-3);

    // Silence: no flicker, no lift; every cell shows glyph reihenfolge[int(15.99 l)].
    const auto atlas = DmGlyphen::atlas(DmAsciiKunst::zeichensatz, 12, 20);
    ASSERT_TRUE(atlas);
    const int glyphe = static_cast<int>(e->reihenfolge[static_cast<size_t>(15.99 * l)]);
    ASSERT_GT(glyphe, 0);
    const auto soll = [&](bool gespiegelt) {
        BGRABild b = aus;
        for (int y = 0; y < 800; ++y)
            for (int x = 0; x < 120; ++x) {
                const int ay = gespiegelt ? 19 - y % 20 : y % 20;
                const double m = std::min(1.0, 1.35 * atlas->pixel[static_cast<size_t>(ay) * 192 + glyphe * 12 + x % 12] / 255.0);
                const double v = (0.03 + 0.24 * l * l) + ((0.6 + 0.65 * l) - (0.03 + 0.24 * l * l)) * m;  // white ink
                for (int k = 0; k < 3; ++k) b.pixel(x, y)[k] = static_cast<uint8_t>(std::lround(std::min(v, 1.0) * 255));
            }
        return b;
    };
    EXPECT_GT(anteilGleich(aus, soll(false), 2), 0.995);
    EXPECT_LT(anteilGleich(aus, soll(true), 2), 0.9);  // not upside down

    // aktivieren (a gap in time) keeps the cells and the glyph order.
    const uint32_t vorher = e->zellen.id();
    p.rendern(grau, {n}, 5.0);
    EXPECT_EQ(e->zellen.id(), vorher);
    EXPECT_EQ(e->reihenfolge, reihenfolge);
    // The option "zeichen" makes them anew on the next frame.
    p.nativ.option(n, "zeichen", "Fein");
    p.rendern(grau, {n}, 5.0 + 1 / 30.0);
    EXPECT_EQ(e->zellen.hoehe(), 90);

    p.nativ.option(n, "zeichen", "Mittel");
    const BGRABild gold = p.rendern(szene(64, 48), {n}, 6.0, 1.0f, {}, ton(1.0f, 0.5f, 1.0f));
    EXPECT_TRUE(goldbild::gleich(gold, "digitalmusik/ascii", p.gpu.beschreibung()));
}

// The hex kernel on the CPU for a flat picture of grey v (0...255), colour
// "Cyan" on black: the digit pair of v over the darkened picture.
BGRABild hexSoll(const DmHexStrom& h, const DmAtlas& a, int w, int hoehe, int v, int stelleErste, int stelleZweite) {
    BGRABild b(w, hoehe);
    const int n = static_cast<int>(h.versatz.size());
    const double zh = static_cast<double>(hoehe) / n, gb = 0.6 * zh;
    const double grund = v / 255.0 * 0.45;
    for (int y = 0; y < hoehe; ++y)
        for (int x = 0; x < w; ++x) {
            const int r = std::min(static_cast<int>((y + 0.5) / zh), n - 1);
            const double xg = (x + 0.5) / gb + h.versatz[static_cast<size_t>(r)];
            const double platz = xg - 3.0 * std::floor(xg / 3.0);
            double c[3] = {grund, grund, grund};
            if (platz < 2.0) {
                const int ziffer = platz < 1.0 ? stelleErste : stelleZweite;
                const double fy = (y + 0.5) / zh - r;
                const double m = atlasLinear(a, (ziffer + std::clamp(platz - std::floor(platz), 0.02, 0.98)) / 16.0,
                                             std::clamp(fy, 0.02, 0.98));
                const double farbe[3] = {0.3, 0.9, 1.0};
                for (int k = 0; k < 3; ++k) c[k] = c[k] * (1 - 0.6 * m) + farbe[k] * m * 0.45;
            }
            for (int k = 0; k < 3; ++k) b.pixel(x, y)[2 - k] = static_cast<uint8_t>(std::lround(std::clamp(c[k], 0.0, 1.0) * 255));
            b.pixel(x, y)[3] = 255;
        }
    return b;
}

TEST(DmHexStromBild, NullNullAufSchwarzEffEffAufWeiss) {
    const std::string n = "Hex-Strom";
    Pruefstand p{nurEffekte<DmHexStrom>()};
    p.nativ.option(n, "farbe", "Cyan");
    p.nativ.option(n, "dichte", "Locker");  // 30 rows: 20 pixels high at 600, characters 12 wide
    const auto atlas = DmGlyphen::atlas(DmHexStrom::zeichensatz, 12, 20);
    ASSERT_TRUE(atlas);
    DmHexStrom* h = effektVon<DmHexStrom>(p, n);

    const BGRABild schwarz = testbild::flach(96, 600, 0, 0, 0);
    const BGRABild a = p.rendern(schwarz, {n}, 1.0);
    ASSERT_EQ(h->versatz.size(), 30u);
    EXPECT_GT(anteilGleich(a, hexSoll(*h, *atlas, 96, 600, 0, 0, 0), 3), 0.99);
    EXPECT_LT(anteilGleich(a, hexSoll(*h, *atlas, 96, 600, 0, 15, 15), 3), 0.8);
    EXPECT_LT(anteilGleich(a, hexSoll(*h, *atlas, 96, 600, 0, 8, 8), 3), 0.9);

    const BGRABild weiss = testbild::flach(96, 600, 255, 255, 255);
    const BGRABild b = p.rendern(weiss, {n}, 1.0 + 1 / 30.0);
    EXPECT_GT(anteilGleich(b, hexSoll(*h, *atlas, 96, 600, 255, 15, 15), 3), 0.99);
    EXPECT_LT(anteilGleich(b, hexSoll(*h, *atlas, 96, 600, 255, 0, 0), 3), 0.8);

    // 0x5A: "5" then "A".
    const BGRABild mittel = testbild::flach(96, 600, 0x5A, 0x5A, 0x5A);
    const BGRABild c = p.rendern(mittel, {n}, 1.0 + 2 / 30.0);
    EXPECT_GT(anteilGleich(c, hexSoll(*h, *atlas, 96, 600, 0x5A, 5, 10), 3), 0.99);

    // Golden picture in the default setting.
    p.nativ.option(n, "farbe", "Bildfarben");
    p.nativ.option(n, "dichte", "Mittel");
    const BGRABild gold = p.rendern(szene(64, 48), {n}, 4.0, 1.0f, {}, ton(1.0f, 0.4f, 0.8f));
    EXPECT_TRUE(goldbild::gleich(gold, "digitalmusik/hex", p.gpu.beschreibung()));
}

}  // namespace
