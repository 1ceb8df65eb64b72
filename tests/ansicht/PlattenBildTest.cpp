// The crate record: its grooves for the design's sizes, the drawn picture at
// sample points, the sheen's two highlights, and the spin-up and coasting of
// the spinning record on a clock of the test's own.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

#include "DrehendePlatte.h"
#include "PlattenBild.h"

namespace {

TEST(PlattenBild, RillenZweierGroessen) {
    {
        const auto r = PlattenBild::rillen(100);
        ASSERT_EQ(r.size(), 20u);
        EXPECT_DOUBLE_EQ(r.front().radius, 47.5);
        EXPECT_NEAR(r.back().radius, 47.5 - 19 * 100.0 / 70.0, 1e-9);
        EXPECT_NEAR(r.back().radius, 20.36, 0.01);
        for (size_t k = 0; k < r.size(); ++k) {
            EXPECT_NEAR(r[k].radius, 47.5 - static_cast<double>(k) * 100.0 / 70.0, 1e-9) << k;
            EXPECT_EQ(r[k].deckkraft, k % 3 == 0 ? 0.075 : 0.035) << k;
        }
        EXPECT_DOUBLE_EQ(PlattenBild::rillenBreite(100), 100.0 / 220.0);
    }
    {
        // Step and line width at their minimums; the ring on 0.68 R is left out.
        const auto r = PlattenBild::rillen(60);
        ASSERT_EQ(r.size(), 18u);
        EXPECT_DOUBLE_EQ(r.front().radius, 28.5);
        EXPECT_NEAR(r.back().radius, 12.3, 1e-9);
        for (const auto& g : r) EXPECT_GT(std::abs(g.radius - 20.4), 0.3) << g.radius;
        // k counts on past the gap: ring 10 (28.5 − 9.0) keeps its faint opacity, 12 is bright.
        EXPECT_NEAR(r[9].radius, 19.5, 1e-9);
        EXPECT_EQ(r[9].deckkraft, 0.035);
        EXPECT_EQ(r[11].deckkraft, 0.075);
        EXPECT_DOUBLE_EQ(PlattenBild::rillenBreite(60), 0.4);
    }
    EXPECT_DOUBLE_EQ(PlattenBild::lochRadius(20), 1.5);
    EXPECT_DOUBLE_EQ(PlattenBild::schriftGroesse(20), 7.0);
    EXPECT_DOUBLE_EQ(PlattenBild::lochRadius(200), 3.5);
    EXPECT_TRUE(PlattenBild::rillen(0).empty());
}

TEST(PlattenBild, GleichNachFarbeUndNummer) {
    const PlattenBild a{QColor(255, 0, 0), 3};
    EXPECT_EQ(a, (PlattenBild{QColor(255, 0, 0), 3}));
    EXPECT_NE(a, (PlattenBild{QColor(255, 0, 0), 4}));
    EXPECT_NE(a, (PlattenBild{QColor(0, 255, 0), 3}));
}

QImage gemalt(const std::function<void(QPainter&)>& malen, QColor grund = Qt::transparent) {
    QImage bild(100, 100, QImage::Format_ARGB32_Premultiplied);
    bild.fill(grund);
    QPainter p(&bild);
    malen(p);
    return bild;
}

TEST(PlattenBild, BildAnMesspunkten) {
    const QImage bild = gemalt([](QPainter& p) { PlattenBild{QColor(255, 0, 0), 3}.zeichne(p, QSizeF(100, 100)); });
    // Outside the disc nothing; the spindle hole in grey 0.04.
    EXPECT_EQ(qAlpha(bild.pixel(1, 1)), 0);
    const QRgb loch = bild.pixel(50, 50);
    EXPECT_EQ(qAlpha(loch), 255);
    EXPECT_NEAR(qRed(loch), 10, 3);
    EXPECT_EQ(qRed(loch), qBlue(loch));
    // Vinyl between two grooves: dark, neutral, opaque.
    const QRgb vinyl = bild.pixel(50 + 43, 50);
    EXPECT_EQ(qAlpha(vinyl), 255);
    EXPECT_LT(qRed(vinyl), 50);
    EXPECT_EQ(qRed(vinyl), qGreen(vinyl));
    // The label (radius 20): red, brighter at the top than at the bottom.
    const QRgb oben = bild.pixel(50, 50 - 18), unten = bild.pixel(50, 50 + 18);
    EXPECT_GT(qRed(oben), 230);
    EXPECT_LT(qGreen(oben), 20);
    EXPECT_LT(qRed(unten), qRed(oben) - 30);
    EXPECT_GT(qRed(unten), 150);
    // The mark below the hole darkens the label.
    EXPECT_LT(qRed(bild.pixel(50, 50 + 11)), qRed(bild.pixel(50 + 11, 50 + 2)) - 40);
    // The number above the hole: some label pixels there are darkened.
    int dunkel = 0;
    for (int y = 34; y < 46; ++y)
        for (int x = 44; x < 57; ++x) dunkel += qRed(bild.pixel(x, y)) < 150;
    EXPECT_GT(dunkel, 5);
}

// The brightness the sheen adds on black at an angle (degrees clockwise from
// the right-hand side on screen) and a radius.
int glanzBei(const QImage& bild, double winkel, double radius) {
    const double w = winkel * std::numbers::pi / 180.0;
    return qRed(bild.pixel(static_cast<int>(std::lround(50 + radius * std::cos(w))),
                           static_cast<int>(std::lround(50 + radius * std::sin(w)))));
}

TEST(PlattenBild, GlanzZweiLichterImBand) {
    const QImage bild = gemalt([](QPainter& p) { PlattenGlanz::zeichne(p, QSizeF(100, 100)); }, Qt::black);
    // Stops at 0.1 (0.2) and 0.6 (0.13) of a clockwise turn from −60°.
    const int hell = glanzBei(bild, -60 + 36, 33), zweites = glanzBei(bild, -60 + 216, 33);
    EXPECT_NEAR(hell, 51, 6);
    EXPECT_NEAR(zweites, 33, 6);
    EXPECT_LT(glanzBei(bild, -60 + 0.36 * 360, 33), 3);
    EXPECT_LT(glanzBei(bild, -60 + 0.9 * 360, 33), 3);
    // Only the band from 0.18 d to 0.48 d shows it.
    EXPECT_EQ(glanzBei(bild, -24, 12), 0);
    EXPECT_EQ(glanzBei(bild, -24, 49.5), 0);
    EXPECT_GT(glanzBei(bild, -24, 20), 20);
}

// The spinning record on a hand-moved clock; the come-to-rest waits in a list.
struct Antrieb {
    double zeit = 100.0;
    std::vector<std::function<void()>> spaeter;
    std::vector<double> fristen;
    DrehendePlatte::Umfeld umfeld() {
        return {[this] { return zeit; },
                [this](double s, std::function<void()> f) {
                    fristen.push_back(s);
                    spaeter.push_back(std::move(f));
                },
                [] { return 40.0; }};
    }
};

TEST(DrehendePlatte, AnlaufUndAuslauf) {
    Antrieb a;
    DrehendePlatte platte(PlattenBild{QColor(255, 0, 0), 1}, nullptr, a.umfeld());
    platte.resize(76, 76);
    platte.show();
    EXPECT_TRUE(platte.ruht());
    EXPECT_EQ(platte.winkel(), 40.0);
    EXPECT_FALSE(platte.bildtaktLaeuft());

    platte.drehenSetzen(true);
    EXPECT_FALSE(platte.ruht());
    EXPECT_TRUE(platte.bildtaktLaeuft());
    const double start = a.zeit;
    EXPECT_NEAR(platte.lauf().tempo(start + 0.22), 200.0 * (1 - std::exp(-1.0)), 1e-9);
    EXPECT_NEAR(platte.lauf().tempo(start + 0.22), 126.4, 0.05);
    EXPECT_NEAR(platte.lauf().tempo(start + 1.0), 197.9, 0.05);
    // The angle is the integral of the speed.
    EXPECT_NEAR(platte.lauf().winkel(start + 1.0), 40.0 + 200.0 - 200.0 * 0.22 * (1 - std::exp(-1.0 / 0.22)), 1e-9);

    // Full speed, then stop: it turns 110° further and then rests there.
    a.zeit += 20.0;
    const double beimStopp = platte.winkel();
    platte.drehenSetzen(false);
    ASSERT_EQ(a.spaeter.size(), 1u);
    EXPECT_DOUBLE_EQ(a.fristen[0], 3.85);
    EXPECT_FALSE(platte.ruht());
    EXPECT_NEAR(platte.lauf().tempo(a.zeit + 0.55), 200.0 * std::exp(-1.0), 1e-6);
    a.zeit += 3.85;
    const double fastEnde = platte.winkel();
    a.spaeter[0]();
    EXPECT_TRUE(platte.ruht());
    EXPECT_FALSE(platte.bildtaktLaeuft());
    EXPECT_NEAR(platte.winkel() - beimStopp, 110.0, 1e-6);
    EXPECT_LT(platte.winkel() - fastEnde, 0.2);
    EXPECT_GT(platte.winkel() - fastEnde, 0.0);
    a.zeit += 5.0;
    EXPECT_NEAR(platte.winkel() - beimStopp, 110.0, 1e-6) << "drawn static";
}

TEST(DrehendePlatte, NeuerStartVerwirftDasAusruhen) {
    Antrieb a;
    DrehendePlatte platte(PlattenBild{QColor(0, 0, 255), 2}, nullptr, a.umfeld());
    platte.resize(40, 40);
    platte.show();
    platte.drehenSetzen(true);
    a.zeit += 0.5;
    platte.drehenSetzen(false);
    a.zeit += 1.0;
    // No jump when the motion changes.
    const double vorher = platte.winkel();
    platte.drehenSetzen(true);
    EXPECT_DOUBLE_EQ(platte.winkel(), vorher);
    a.zeit += 2.85;
    ASSERT_EQ(a.spaeter.size(), 1u);
    a.spaeter[0]();
    EXPECT_FALSE(platte.ruht()) << "the stale come-to-rest does nothing";
    EXPECT_GT(platte.lauf().tempo(a.zeit), 190.0);

    // A stop at rest changes nothing visible and ends at rest.
    DrehendePlatte still(PlattenBild{QColor(0, 0, 255), 2}, nullptr, a.umfeld());
    still.show();
    still.drehenSetzen(true);
    still.drehenSetzen(false);
    a.spaeter.back()();
    EXPECT_TRUE(still.ruht());
}

TEST(DrehendePlatte, WenigBewegungUndErstesZeigen) {
    Antrieb a;
    DrehendePlatte ruhig(PlattenBild{QColor(0, 255, 0), 5}, nullptr, a.umfeld());
    ruhig.wenigBewegungSetzen(true);
    ruhig.show();
    ruhig.drehenSetzen(true);
    a.zeit += 2.0;
    EXPECT_TRUE(ruhig.ruht());
    EXPECT_EQ(ruhig.winkel(), 40.0);
    EXPECT_FALSE(ruhig.bildtaktLaeuft());

    // Asked to spin before it is shown: it starts when it appears.
    DrehendePlatte spaet(PlattenBild{QColor(0, 255, 0), 5}, nullptr, a.umfeld());
    spaet.drehenSetzen(true);
    EXPECT_TRUE(spaet.ruht());
    spaet.show();
    EXPECT_FALSE(spaet.ruht());
}

TEST(DrehendePlatte, GedrehtGemalt) {
    // Turned clockwise by 90°, the mark below the hole lies left of it.
    Antrieb a;
    DrehendePlatte platte(PlattenBild{QColor(255, 255, 0), 1}, nullptr,
                          {[&a] { return a.zeit; }, [](double, std::function<void()>) {}, [] { return 90.0; }});
    const QImage bild = gemalt([&](QPainter& p) { platte.malen(p, QSizeF(100, 100)); });
    const QImage gerade = gemalt([](QPainter& p) { PlattenBild{QColor(255, 255, 0), 1}.zeichne(p, QSizeF(100, 100)); });
    EXPECT_LT(qRed(bild.pixel(50 - 11, 50)), qRed(gerade.pixel(50 - 11, 50)) - 40);
    EXPECT_LT(qRed(gerade.pixel(50, 50 + 11)), qRed(bild.pixel(50, 50 + 11)) - 40);
}

}  // namespace
