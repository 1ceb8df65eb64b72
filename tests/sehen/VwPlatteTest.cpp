// The background plate: its first call, its kernel sizes, the three
// sightings to full confidence, the change test, the person threshold, the
// protection of a frozen scene, and its median.
#include <gtest/gtest.h>

#include "VwPlatte.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes vwPlatteTestFlach(int b, int h, std::uint8_t wert) { return Bytes(static_cast<std::size_t>(b) * h * 3, wert); }
Bytes leer(int b, int h) { return Bytes(static_cast<std::size_t>(b) * h, 0); }

Bytes verlauf(int b, int h) {
    Bytes p(static_cast<std::size_t>(b) * h * 3);
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>((i * 7 + i / 3) % 200 + 20);
    return p;
}

TEST(VwPlatte, LeerBisZumErstenLernen) {
    VwPlatte p;
    EXPECT_FALSE(p.stand());
    // Inputs of the wrong length teach nothing.
    p.lernen(Bytes(10), 4, 4, leer(4, 4));
    p.lernen(vwPlatteTestFlach(4, 4, 1), 4, 4, Bytes(3));
    p.lernen(Bytes(), 0, 0, Bytes());
    EXPECT_FALSE(p.stand());
}

TEST(VwPlatte, ErsterAufrufKopiertDasBild) {
    const int b = 320, h = 240;  // kernel 320 / 60 = 5
    VwPlatte p;
    const Bytes live = verlauf(b, h);
    Bytes person = leer(b, h);
    for (int y = 100; y < 140; ++y)
        for (int x = 150; x < 170; ++x) person[y * b + x] = 255;
    p.lernen(live, b, h, person);
    const auto s = p.stand();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->b, b);
    EXPECT_EQ(s->h, h);
    for (std::size_t i = 0; i < live.size(); ++i) ASSERT_EQ(s->bild[i], float(live[i]));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            const bool innen = x >= 148 && x < 172 && y >= 98 && y < 142;
            ASSERT_FLOAT_EQ(s->konfidenz[y * b + x], innen ? 0.0f : 0.34f) << x << "," << y;
        }
}

TEST(VwPlatte, KernGroessen) {
    struct Zeile {
        int b;
        int k;
        int vor;  // the dilated area reaches this far before the pixel, k − 1 − vor after
                  // (an even window looks k / 2 back and k / 2 − 1 ahead)
    };
    for (const Zeile z : {Zeile{179, 3, 1}, Zeile{180, 3, 1}, Zeile{240, 4, 1}, Zeile{512, 8, 3}}) {
        EXPECT_EQ(VwPlatte::kernGroesse(z.b), z.k) << z.b;
        const int h = 20, px = z.b / 2, py = 10;
        VwPlatte p;
        Bytes person = leer(z.b, h);
        person[py * z.b + px] = 255;
        p.lernen(vwPlatteTestFlach(z.b, h, 90), z.b, h, person);
        const auto s = p.stand();
        ASSERT_TRUE(s);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < z.b; ++x) {
                const bool innen = x >= px - z.vor && x <= px + (z.k - 1 - z.vor) && y >= py - z.vor &&
                                   y <= py + (z.k - 1 - z.vor);
                ASSERT_EQ(s->konfidenz[y * z.b + x] == 0.0f, innen) << z.b << ": " << x << "," << y;
            }
    }
}

TEST(VwPlatte, DreiSichtungenBisVollesVertrauen) {
    VwPlatte p;
    const int b = 30, h = 20;
    p.lernen(vwPlatteTestFlach(b, h, 100), b, h, leer(b, h));
    EXPECT_FLOAT_EQ(p.stand()->konfidenz[0], 0.34f);
    p.lernen(vwPlatteTestFlach(b, h, 120), b, h, leer(b, h));
    auto s = p.stand();
    EXPECT_FLOAT_EQ(s->konfidenz[0], 0.68f);
    EXPECT_FLOAT_EQ(s->bild[0], 105.0f);
    p.lernen(vwPlatteTestFlach(b, h, 120), b, h, leer(b, h));
    s = p.stand();
    EXPECT_FLOAT_EQ(s->konfidenz[0], 1.0f);
    EXPECT_FLOAT_EQ(s->bild[0], 108.75f);
    // Where the person stands now, plate and confidence stay.
    Bytes person = leer(b, h);
    person[10 * b + 15] = 200;
    p.lernen(vwPlatteTestFlach(b, h, 125), b, h, person);
    s = p.stand();
    EXPECT_FLOAT_EQ(s->bild[3 * (10 * b + 15)], 108.75f);
    EXPECT_FLOAT_EQ(s->konfidenz[10 * b + 15], 1.0f);
}

TEST(VwPlatte, AndereGroesseVerwirftDiePlatte) {
    VwPlatte p;
    for (int i = 0; i < 3; ++i) p.lernen(vwPlatteTestFlach(64, 48, 50), 64, 48, leer(64, 48));
    const Bytes neu = verlauf(80, 60);
    p.lernen(neu, 80, 60, leer(80, 60));
    const auto s = p.stand();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->b, 80);
    EXPECT_EQ(s->h, 60);
    for (std::size_t i = 0; i < neu.size(); ++i) ASSERT_EQ(s->bild[i], float(neu[i]));
    for (float k : s->konfidenz) ASSERT_FLOAT_EQ(k, 0.34f);
}

TEST(VwPlatte, LichtwechselLerntNeu) {
    const int b = 40, h = 30;
    struct Fall {
        int helligkeit;  // the new frame; the plate has learned 100
        bool neu;
    };
    // Median 22 keeps the plate (only above 22 resets); 23 resets it.
    for (const Fall f : {Fall{122, false}, Fall{123, true}, Fall{150, true}}) {
        VwPlatte p;
        for (int i = 0; i < 3; ++i) p.lernen(vwPlatteTestFlach(b, h, 100), b, h, leer(b, h));
        Bytes person = leer(b, h);
        person[5 * b + 5] = 255;  // one person pixel: its 3 × 3 area keeps its values
        p.lernen(vwPlatteTestFlach(b, h, static_cast<std::uint8_t>(f.helligkeit)), b, h, person);
        const auto s = p.stand();
        if (f.neu) {
            EXPECT_FLOAT_EQ(s->bild[0], float(f.helligkeit));
            EXPECT_FLOAT_EQ(s->konfidenz[0], 0.34f);
            EXPECT_FLOAT_EQ(s->konfidenz[5 * b + 5], 0.0f);
            EXPECT_FLOAT_EQ(s->bild[3 * (5 * b + 5)], 100.0f);
        } else {
            EXPECT_FLOAT_EQ(s->bild[0], 100.0f + 0.25f * float(f.helligkeit - 100));
            EXPECT_FLOAT_EQ(s->konfidenz[0], 1.0f);
            EXPECT_FLOAT_EQ(s->konfidenz[5 * b + 5], 1.0f);
        }
    }
}

TEST(VwPlatte, LichtwechselBrauchtMehrAlsFuenfProzent) {
    // 100 × 40 = 4000 pixels, 5 % = 200. The plate trusts only a free block
    // (the person area dilated by 3 × 3 leaves exactly w × 10 pixels free).
    const int b = 100, h = 40;
    for (const int w : {20, 21}) {
        VwPlatte p;
        Bytes person(static_cast<std::size_t>(b) * h, 255);
        for (int y = 10; y < 22; ++y)
            for (int x = 30; x < 32 + w; ++x) person[y * b + x] = 0;
        for (int i = 0; i < 3; ++i) p.lernen(vwPlatteTestFlach(b, h, 100), b, h, person);
        p.lernen(vwPlatteTestFlach(b, h, 160), b, h, leer(b, h));
        const auto s = p.stand();
        // Reset: the trusted block starts again at 0.34; else it moved a quarter.
        const std::size_t i = 15 * b + 35;
        EXPECT_FLOAT_EQ(s->konfidenz[i], w == 21 ? 0.34f : 1.0f) << w;
        EXPECT_FLOAT_EQ(s->bild[3 * i], w == 21 ? 160.0f : 115.0f) << w;
    }
}

TEST(VwPlatte, MaskenwertVierzigIstHintergrund) {
    VwPlatte p;
    const int b = 30, h = 20;
    Bytes person = leer(b, h);
    person[5 * b + 5] = 40;
    person[10 * b + 20] = 41;
    p.lernen(vwPlatteTestFlach(b, h, 70), b, h, person);
    const auto s = p.stand();
    EXPECT_FLOAT_EQ(s->konfidenz[5 * b + 5], 0.34f);
    EXPECT_FLOAT_EQ(s->konfidenz[10 * b + 20], 0.0f);
    EXPECT_FLOAT_EQ(s->konfidenz[10 * b + 21], 0.0f);
    EXPECT_FLOAT_EQ(s->konfidenz[10 * b + 22], 0.34f);
}

TEST(VwPlatte, SchutzHaeltDenGefrorenenPlatz) {
    const int b = 30, h = 20;
    VwPlatte p;
    p.lernen(vwPlatteTestFlach(b, h, 100), b, h, leer(b, h));  // confidence 0.34 everywhere
    // The frozen scene had the person (red 200) at columns 10 … 19.
    VwPlatte::Schutz schutz{leer(b, h), vwPlatteTestFlach(b, h, 100)};
    for (int y = 0; y < h; ++y)
        for (int x = 10; x < 20; ++x) schutz.bereich[y * b + x] = 1, schutz.szene[3 * (y * b + x)] = 200;
    // Live: still the person at columns 10 … 14 (within 35 of the frozen
    // scene), gone at 15 … 19 (the wall, 100).
    Bytes live = vwPlatteTestFlach(b, h, 100);
    for (int y = 0; y < h; ++y)
        for (int x = 10; x < 15; ++x) live[3 * (y * b + x)] = 210;
    p.lernen(live, b, h, leer(b, h), schutz);
    const auto s = p.stand();
    // Unchanged are columns 0 … 14 and 20 … 29; dilated by 3 × 3 they cover
    // all but 16 … 18, so of the protected columns only 16 … 18 learn.
    for (int x = 0; x < b; ++x) {
        const bool gehalten = (x >= 10 && x <= 15) || x == 19;
        EXPECT_FLOAT_EQ(s->konfidenz[5 * b + x], gehalten ? 0.34f : 0.68f) << x;
    }
    EXPECT_FLOAT_EQ(s->bild[3 * (5 * b + 12)], 100.0f);

    // A protection of the wrong length is left out: everything learns.
    VwPlatte q;
    q.lernen(vwPlatteTestFlach(b, h, 100), b, h, leer(b, h));
    q.lernen(live, b, h, leer(b, h), VwPlatte::Schutz{schutz.bereich, Bytes(5, 0)});
    EXPECT_FLOAT_EQ(q.stand()->konfidenz[5 * b + 12], 0.68f);
    EXPECT_FLOAT_EQ(q.stand()->bild[3 * (5 * b + 12)], 100.0f + 0.25f * 110.0f);
}

TEST(VwPlatte, Median) {
    EXPECT_FLOAT_EQ(VwPlatte::median({3, 1, 2}), 2.0f);
    EXPECT_FLOAT_EQ(VwPlatte::median({4, 1, 3, 2}), 2.5f);
    EXPECT_FLOAT_EQ(VwPlatte::median({7}), 7.0f);
    EXPECT_FLOAT_EQ(VwPlatte::median({5, 5, 1, 9}), 5.0f);
}

TEST(VwPlatte, GemeinsameIstEine) { EXPECT_EQ(&VwPlatte::gemeinsam(), &VwPlatte::gemeinsam()); }

}  // namespace
