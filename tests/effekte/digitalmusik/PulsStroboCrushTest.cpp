// Beat pulse, stroboscope and bitcrusher on llvmpipe: silence passes the
// picture, the flash is the mix the kernel promises, the crusher's levels
// against a CPU copy of its dithering, black and white kept.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "DigitalMusikHilfen.h"
#include "DmBeatPuls.h"
#include "DmBitcrusher.h"
#include "DmStroboskop.h"
#include "Goldbild.h"

namespace {

using namespace dmtest;

TEST(DmBeatPulsBild, StilleGibtDasBildUndEinSchlagPulsiert) {
    Pruefstand p{nurEffekte<DmBeatPuls>()};
    const BGRABild ein = szene(48, 32);
    for (int i = 0; i < 3; ++i)
        EXPECT_LE(testbild::maxAbweichung(p.rendern(ein, {"Beat-Puls"}, i / 30.0, 1.0f, {}, ton(0.0f)), ein), 1) << i;
    const BGRABild schlag = p.rendern(ein, {"Beat-Puls"}, 3 / 30.0, 1.0f, {}, ton(1.0f));
    EXPECT_EQ(effektVon<DmBeatPuls>(p, "Beat-Puls")->takt.schlaege, 1);
    EXPECT_GT(testbild::maxAbweichung(schlag, ein), 40);
    double summeEin = 0, summeAus = 0;
    for (size_t i = 0; i < ein.daten.size(); ++i)
        if (i % 4 != 3) {
            summeEin += ein.daten[i];
            summeAus += schlag.daten[i];
        }
    EXPECT_GT(summeAus, summeEin * 1.1);  // brighter on the beat
    EXPECT_TRUE(goldbild::gleich(schlag, "digitalmusik/beatpuls", p.gpu.beschreibung()));
    EXPECT_EQ(p.rendern(ein, {"Beat-Puls"}, 3 / 30.0, 1.0f, {}, ton(1.0f)).breite, 48);
}

// mix(c, z, a) of a picture, 8-bit.
BGRABild gemischt(const BGRABild& ein, float a, const std::function<std::array<double, 3>(std::array<double, 3>)>& z) {
    BGRABild aus = ein;
    for (int y = 0; y < ein.hoehe; ++y)
        for (int x = 0; x < ein.breite; ++x) {
            std::array<double, 3> c{kanal(ein, x, y, 2), kanal(ein, x, y, 1), kanal(ein, x, y, 0)};
            const auto zz = z(c);
            for (int k = 0; k < 3; ++k)
                aus.pixel(x, y)[2 - k] = static_cast<uint8_t>(std::lround((c[k] + (zz[k] - c[k]) * a) * 255.0));
        }
    return aus;
}

TEST(DmStroboskopBild, KopieOhneBlitzUndDieDreiBlitzarten) {
    const std::string n = "Stroboskop";
    Pruefstand p{nurEffekte<DmStroboskop>()};
    const BGRABild ein = szene(32, 24);
    EXPECT_EQ(p.rendern(ein, {n}, 1.0, 1.0f, {}, ton(0.0f)), ein);  // a plain copy
    // A beat: white at 0.7 in the default setting.
    const BGRABild weiss = p.rendern(ein, {n}, 1.0 + 1 / 30.0, 1.0f, {}, ton(1.0f));
    EXPECT_LE(testbild::maxAbweichung(weiss, gemischt(ein, 0.7f, [](auto) { return std::array<double, 3>{1, 1, 1}; })), 1);
    // 0.125 s after its start the flash is over.
    EXPECT_EQ(p.rendern(ein, {n}, 1.0 + 1 / 30.0 + 0.125, 1.0f, {}, ton(0.0f)), ein);

    // "Farbblitz": the first flash takes the second colour of the list.
    p.nativ.option(n, "art", "Farbblitz");
    p.rendern(ein, {n}, 5.0, 1.0f, {}, ton(0.0f));  // a time gap: the effect starts anew
    const BGRABild farbig = p.rendern(ein, {n}, 5.0 + 1 / 30.0, 1.0f, {}, ton(1.0f));
    EXPECT_EQ(effektVon<DmStroboskop>(p, n)->blitzNummer, 1);
    EXPECT_LE(testbild::maxAbweichung(farbig, gemischt(ein, 0.7f, [](auto) { return std::array<double, 3>{1, 0.4, 1}; })), 1);
    EXPECT_TRUE(goldbild::gleich(farbig, "digitalmusik/stroboskop-farbe", p.gpu.beschreibung()));

    p.nativ.option(n, "art", "Negativ");
    p.rendern(ein, {n}, 9.0, 1.0f, {}, ton(0.0f));
    const BGRABild negativ = p.rendern(ein, {n}, 9.0 + 1 / 30.0, 1.0f, {}, ton(1.0f));
    EXPECT_LE(testbild::maxAbweichung(negativ, gemischt(ein, 0.7f, [](auto c) {
                  return std::array<double, 3>{1 - c[0], 1 - c[1], 1 - c[2]};
              })),
              1);
}

TEST(DmStroboskopBild, Bei240SchlaegenProMinuteHoechstensJederZweiteSchlag) {
    const std::string n = "Stroboskop";
    Pruefstand p{nurEffekte<DmStroboskop>()};
    const BGRABild ein = testbild::flach(8, 8, 40, 40, 40);
    int einsaetze = 0;
    bool vorher = false;
    for (int i = 0; i < 120; ++i) {  // 1 s at 120 frames per second, a beat every 0.25 s
        const BGRABild aus = p.rendern(ein, {n}, 2.0 + i / 120.0, 1.0f, {}, ton(i % 30 == 0 ? 1.0f : 0.0f));
        const bool blitz = aus != ein;
        einsaetze += blitz && !vorher;
        vorher = blitz;
    }
    EXPECT_EQ(effektVon<DmStroboskop>(p, n)->takt.schlaege, 4);
    EXPECT_EQ(einsaetze, 2);  // at 0 and 0.5 s
}

// The crusher's "RGB" levels on the CPU, one block per pixel.
BGRABild crushRGB(const BGRABild& ein, double n) {
    static const int bayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
    BGRABild aus = ein;
    for (int y = 0; y < ein.hoehe; ++y)
        for (int x = 0; x < ein.breite; ++x) {
            const double d = (bayer[(y & 3) * 4 + (x & 3)] + 0.5) / 16.0 - 0.5;
            for (int k = 0; k < 3; ++k) {
                const double v = std::clamp(std::floor(kanal(ein, x, y, k) * n + 0.5 + d) / n, 0.0, 1.0);
                aus.pixel(x, y)[k] = static_cast<uint8_t>(std::lround(v * 255.0));
            }
        }
    return aus;
}

TEST(DmBitcrusherBild, StufenWieDieCpuSchwarzUndWeissBleiben) {
    const std::string n = "Bitcrusher";
    Pruefstand p{nurEffekte<DmBitcrusher>()};
    // 48 pixels high: blocks of 6 x 48/540 pixels, held to one pixel.
    const BGRABild ein = testbild::verlauf(64, 48);
    EXPECT_LE(testbild::maxAbweichung(p.rendern(ein, {n}, 1.0, 1.0f, {}, ton(0.0f)), crushRGB(ein, 7.0)), 1);
    const BGRABild schlag = p.rendern(ein, {n}, 1.0 + 1 / 30.0, 1.0f, {}, ton(1.0f));
    EXPECT_EQ(effektVon<DmBitcrusher>(p, n)->stufe, 1);
    EXPECT_LE(testbild::maxAbweichung(schlag, crushRGB(ein, 3.0)), 1);  // 2 bits in step 1

    // At 180 pixels high the blocks are 2 x 2 pixels, one colour each.
    // (A gap in time starts the effect anew: step 0, envelope 0.)
    const BGRABild hoch = p.rendern(testbild::verlauf(40, 180), {n}, 4.0, 1.0f, {}, ton(0.0f));
    int ungleich = 0;
    for (int y = 0; y < 180; y += 2)
        for (int x = 0; x < 40; x += 2)
            for (int k = 0; k < 3; ++k) {
                const int v = hoch.pixel(x, y)[k];
                ungleich += v != hoch.pixel(x + 1, y)[k] || v != hoch.pixel(x, y + 1)[k] || v != hoch.pixel(x + 1, y + 1)[k];
            }
    EXPECT_EQ(ungleich, 0);

    // Black and white stay in "RGB", "CGA" and "Graustufen".
    BGRABild sw = testbild::grau(32, 24, [](int x, int) { return x < 16 ? 0 : 255; });
    double t = 4.1;
    for (const char* palette : {"RGB", "CGA", "Graustufen"}) {
        p.nativ.option(n, "palette", palette);
        for (int i = 0; i < 3; ++i, t += 1 / 30.0)
            EXPECT_EQ(p.rendern(sw, {n}, t, 1.0f, {}, ton(i == 1 ? 1.0f : 0.0f)), sw) << palette << " " << i;
    }
    p.nativ.option(n, "palette", "Game Boy");
    const BGRABild gb = p.rendern(szene(64, 48), {n}, t, 1.0f, {}, ton(0.0f));
    EXPECT_TRUE(goldbild::gleich(gb, "digitalmusik/bitcrusher-gameboy", p.gpu.beschreibung()));
}

}  // namespace
