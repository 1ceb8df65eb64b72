// The frame store: which frame belongs to a loop position, and the film
// strip's measures, cache and picture.

#include <gtest/gtest.h>

#include <cmath>

#include "Videoplatte.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<QImage> bilder(int anzahl, int w = 16, int h = 9) {
    std::vector<QImage> v;
    for (int i = 0; i < anzahl; ++i) {
        QImage q(w, h, QImage::Format_RGB32);
        q.fill(QColor(i, 0, 0));
        v.push_back(q);
    }
    return v;
}

TEST(Videoplatte, BildZuPositionNachTabelle) {
    const Videoplatte zehn(bilder(10), "clip.mov");
    const Videoplatte vier(bilder(4), "Kamera");
    struct Fall {
        const Videoplatte* platte;
        double x;
        int64_t nummer;
    };
    const Fall faelle[] = {
        {&zehn, 0.0, 0},  {&zehn, 1.0, 0},  {&zehn, 0.999, 9}, {&zehn, -0.25, 7}, {&zehn, 0.75, 7},
        {&zehn, 0.35, 3}, {&zehn, 2.35, 3}, {&zehn, -1e-18, 9}, {&vier, 0.5, 2},  {&vier, 0.2499, 0},
    };
    for (const Fall& f : faelle) {
        const auto t = f.platte->bild(f.x);
        ASSERT_TRUE(t) << f.x;
        EXPECT_EQ(t->nummer, f.nummer) << f.x;
        EXPECT_EQ(qRed(t->bild.pixel(0, 0)), f.nummer) << f.x;
    }
    EXPECT_FALSE(zehn.bild(std::nan("")));
    EXPECT_FALSE(zehn.bild(INFINITY));
    EXPECT_EQ(zehn.quelle(), "clip.mov");
}

TEST(Videoplatte, OhneBilderKeinBildUndSechzehnNeuntel) {
    const Videoplatte leer({}, "Set");
    EXPECT_FALSE(leer.bild(0.5));
    EXPECT_DOUBLE_EQ(leer.seitenverhaeltnis(), 16.0 / 9.0);
    EXPECT_DOUBLE_EQ(Videoplatte(bilder(2, 384, 288), "x").seitenverhaeltnis(), 384.0 / 288.0);
    std::vector<QImage> verschieden = bilder(1, 100, 50);
    verschieden.push_back(bilder(1, 10, 50).front());
    EXPECT_DOUBLE_EQ(Videoplatte(verschieden, "x").seitenverhaeltnis(), 2.0);  // the first frame alone
}

TEST(Videoplatte, StreifenmasseAmBeispiel) {
    const auto m = Videoplatte::streifenmasse(800, 0.67, 0.95, 16.0 / 9.0);
    EXPECT_EQ(m.seite, 800);
    EXPECT_NEAR(m.innen, 268, 1e-9);
    EXPECT_NEAR(m.aussen, 380, 1e-9);
    EXPECT_NEAR(m.breite, 112, 1e-9);
    EXPECT_NEAR(m.rand, 14.56, 1e-9);
    EXPECT_NEAR(m.bildHoehe, 78.4, 1e-9);
    EXPECT_NEAR(m.bildBreite, 139.3777, 1e-3);
    EXPECT_NEAR(m.mitte, 324, 1e-9);
    EXPECT_EQ(m.plaetze, 14);
    EXPECT_EQ(m.loecher, 56);
    // Sides: up to a multiple of 32, at least 64.
    const std::pair<int, int> seiten[] = {{10, 64}, {64, 64}, {65, 96}, {800, 800}, {801, 832}, {0, 64}, {-5, 64}};
    for (const auto& [pixel, seite] : seiten)
        EXPECT_EQ(Videoplatte::streifenmasse(pixel, 0.67, 0.95, 16.0 / 9.0).seite, seite) << pixel;
    // A very wide picture still gets six slots.
    EXPECT_EQ(Videoplatte::streifenmasse(800, 0.67, 0.95, 20.0).plaetze, 6);
    EXPECT_EQ(Videoplatte::streifenmasse(800, 0.67, 0.95, 20.0).loecher, 24);
}

TEST(Videoplatte, StreifenKommtAusDemSpeicher) {
    const Videoplatte platte(bilder(3), "x");
    const QImage a = platte.filmstreifen(10, 0.67, 0.95);
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a.size(), QSize(64, 64));
    const QImage b = platte.filmstreifen(64, 0.67, 0.95);
    EXPECT_EQ(a.cacheKey(), b.cacheKey());  // not drawn again
    const QImage c = platte.filmstreifen(65, 0.67, 0.95);
    EXPECT_EQ(c.size(), QSize(96, 96));
    EXPECT_NE(c.cacheKey(), a.cacheKey());
    EXPECT_EQ(platte.filmstreifen(96, 0.5, 0.9).cacheKey(), c.cacheKey());  // the radii are no part of the key
}

// The strip's picture at 800 pixels with four 16:9 frames (14 slots):
// slot j shows frame 4 j / 14, slot 0 at 12 o'clock, the slots following
// counter-clockwise, each frame's top edge towards the outside.
TEST(Videoplatte, StreifenbildZeigtRingLoecherUndBilder) {
    const QColor farben[4] = {QColor(230, 30, 30), QColor(30, 230, 30), QColor(30, 30, 230), QColor(230, 230, 30)};
    std::vector<QImage> v;
    for (const QColor& c : farben) {
        QImage q(160, 90, QImage::Format_RGB32);
        q.fill(Qt::black);
        for (int y = 0; y < 45; ++y)
            for (int x = 0; x < 160; ++x) q.setPixelColor(x, y, c);  // the top half coloured
        v.push_back(q);
    }
    const Videoplatte platte(v, "x");
    const QImage s = platte.filmstreifen(800, 0.67, 0.95);
    ASSERT_EQ(s.size(), QSize(800, 800));
    EXPECT_EQ(s.format(), QImage::Format_ARGB32_Premultiplied);
    const auto m = Videoplatte::streifenmasse(800, 0.67, 0.95, 16.0 / 9.0);
    auto punkt = [&](double r, double grad) {
        const double t = grad * kPi / 180.0;
        return s.pixelColor(static_cast<int>(std::lround(400 + r * std::cos(t))),
                            static_cast<int>(std::lround(400 + r * std::sin(t))));
    };
    // Clear in the middle and in the corners, dark and nearly opaque on the ring.
    EXPECT_EQ(s.pixelColor(400, 400).alpha(), 0);
    EXPECT_EQ(s.pixelColor(5, 5).alpha(), 0);
    const QColor ring = punkt(m.innen + m.rand / 2.0, -90.0 - 360.0 / 112.0);  // between two holes
    EXPECT_GT(ring.alpha(), 240);
    EXPECT_LT(ring.red(), 30);
    // A sprocket hole: light.
    EXPECT_GT(punkt(m.innen + m.rand / 2.0, -90.0).red(), 150);
    EXPECT_GT(punkt(m.aussen - m.rand / 2.0, -90.0 - 360.0 / 56.0).red(), 150);
    for (const int j : {0, 3, 4, 7, 11}) {
        const double grad = -90.0 - 360.0 * j / 14.0;
        const QColor erwartet = farben[4 * j / 14];
        const QColor aussen = punkt(m.mitte + m.bildHoehe / 4.0, grad);
        const QColor innen = punkt(m.mitte - m.bildHoehe / 4.0, grad);
        EXPECT_NEAR(aussen.red(), erwartet.red(), 12) << j;
        EXPECT_NEAR(aussen.green(), erwartet.green(), 12) << j;
        EXPECT_NEAR(aussen.blue(), erwartet.blue(), 12) << j;
        EXPECT_LT(innen.red() + innen.green() + innen.blue(), 40) << j;
    }
}

TEST(Videoplatte, StreifenOhneBilderHatRingUndLoecher) {
    const Videoplatte leer({}, "Set");
    const QImage s = leer.filmstreifen(800, 0.67, 0.95);
    ASSERT_EQ(s.size(), QSize(800, 800));
    // The middle of slot 0: ring colour, no picture.
    const QColor mitte = s.pixelColor(400, 400 - 324);
    EXPECT_GT(mitte.alpha(), 240);
    EXPECT_LT(mitte.red(), 30);
    EXPECT_GT(s.pixelColor(400, 400 - 268 - 7).red(), 150);  // the hole at 12 o'clock
}

}  // namespace
