// The fluorescent level meter: its scale, its geometry at the worked size,
// which numbers give way in a narrow meter, what lights in each row, and the
// panel's dimmer knob and peak-hold lamp.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <set>

#include "AnsichtHilfen.h"
#include "ChromKnopf.h"
#include "Einstellungen.h"
#include "FluoreszenzPanel.h"
#include "FluoreszenzVU.h"

namespace {

using FluoreszenzTestForm = FluoreszenzVU::Form;

TEST(FluoreszenzVU, Skala) {
    const struct {
        double db, anteil;
    } faelle[] = {{-30, 0},           {-20, 0},          {-17.5, 0.5 / 13}, {-1, 7.0 / 13}, {0, 8.0 / 13},
                  {1, 9.0 / 13},      {8, 1},            {20, 1},           {-6, 3.5 / 13},  {6.5, 12.5 / 13},
                  {-2.5, 5.5 / 13}};
    for (const auto& f : faelle) EXPECT_NEAR(FluoreszenzVU::anteil(f.db), f.anteil, 1e-12) << f.db;
    EXPECT_EQ(FluoreszenzVU::anteil(std::nan("")), 0.0);
}

TEST(FluoreszenzVU, HelligkeitBleibtImBereich) {
    EXPECT_EQ(FluoreszenzVU::helligkeitWirksam(0), 0.25);
    EXPECT_EQ(FluoreszenzVU::helligkeitWirksam(2), 1.0);
    EXPECT_EQ(FluoreszenzVU::helligkeitWirksam(0.6), 0.6);
}

TEST(FluoreszenzVU, GeometrieBei300mal60) {
    const FluoreszenzVU::Geometrie g = FluoreszenzVU::geometrie({300, 60});
    EXPECT_DOUBLE_EQ(g.etikett, 39);
    EXPECT_DOUBLE_EQ(g.einheit, 33);
    EXPECT_DOUBLE_EQ(g.skala, 228);
    EXPECT_NEAR(g.zeile, 9.6, 1e-12);
    EXPECT_NEAR(g.feld, 14.4, 1e-12);
    EXPECT_NEAR(g.null, 9.6, 1e-12);
    EXPECT_NEAR(g.quadrat, 4.3846, 1e-4);
    EXPECT_NEAR(g.balkenEnde, 172.26, 0.01);
    EXPECT_EQ(FluoreszenzVU::strichZahl(g), 23);

    const auto segs = FluoreszenzVU::segmente(g);
    ASSERT_EQ(segs.size(), 23u + 7u);
    EXPECT_NEAR(segs.front().db, -19.24, 0.01);
    EXPECT_NEAR(segs[22].db, -1.15, 0.01);
    EXPECT_NEAR(segs.front().x, 39 + 0.2 * g.balken / 23, 1e-9);
    // Every fifth tick is long, and only ticks.
    for (size_t j = 0; j < segs.size(); ++j)
        EXPECT_EQ(segs[j].lang, j < 23 && j % 5 == 4) << j;
    // −1, 0 and the five over-range cells, each touching the next.
    EXPECT_EQ(segs[23].form, FluoreszenzTestForm::quadrat);
    EXPECT_EQ(segs[24].form, FluoreszenzTestForm::rahmen);
    EXPECT_NEAR(segs[23].x + segs[23].breite, segs[24].x, 1e-9);
    EXPECT_NEAR(segs[24].x + segs[24].breite, segs[25].x, 1e-9);
    const double zellen[] = {1, 2, 3, 5, 8};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(segs[25 + i].form, FluoreszenzTestForm::feld);
        EXPECT_EQ(segs[25 + i].db, zellen[i]);
        EXPECT_NEAR(segs[25 + i].x, 300 - 33 - 14.4 - (4 - i) * 1.1 * 14.4, 1e-9);
    }
    // The ticks climb steadily.
    for (size_t j = 1; j < 23; ++j) EXPECT_GT(segs[j].db, segs[j - 1].db);
}

TEST(FluoreszenzVU, BreiteMeterHabenMehrStriche) {
    // Never fewer than 20 ticks; a long narrow bar gets more.
    EXPECT_EQ(FluoreszenzVU::strichZahl(FluoreszenzVU::geometrie({160, 60})), 20);
    const auto g = FluoreszenzVU::geometrie({800, 60});
    EXPECT_EQ(FluoreszenzVU::strichZahl(g), static_cast<int>(std::round(g.balken / (0.6 * g.zeile))));
    EXPECT_GT(FluoreszenzVU::strichZahl(g), 23);
}

std::set<double> gezeichnet(double breite, double hoehe) {
    const auto g = FluoreszenzVU::geometrie({breite, hoehe});
    std::set<double> s;
    for (const auto& z : FluoreszenzVU::zahlen(g, FluoreszenzVU::zahlenSchrift(hoehe)))
        if (z.gezeichnet) s.insert(z.marke);
    return s;
}

TEST(FluoreszenzVU, ZahlenWeichenNachRang) {
    const auto zahlen = FluoreszenzVU::zahlen(FluoreszenzVU::geometrie({300, 60}), FluoreszenzVU::zahlenSchrift(60));
    ASSERT_EQ(zahlen.size(), 14u);
    EXPECT_EQ(zahlen[0].text, "0");
    EXPECT_EQ(zahlen[1].text, "-20");
    EXPECT_EQ(zahlen[6].text, "8+");
    EXPECT_EQ(zahlen[13].text, "15");
    EXPECT_EQ(zahlen[10].text, "1");  // −1 shows without its sign

    // Narrowing the meter: the first numbers to go are those of −15, −7 and
    // −2; 0 and −20 are always there.
    // In a wide meter every number but that of −1 fits: the −1 and zero
    // cells sit too close for two numbers side by side.
    std::set<double> vorher = gezeichnet(900, 60);
    EXPECT_EQ(vorher.size(), 13u);
    EXPECT_FALSE(vorher.count(-1));
    std::set<double> zuerstWeg;
    for (double w = 900; w >= 120; w -= 5) {
        const std::set<double> jetzt = gezeichnet(w, 60);
        EXPECT_TRUE(jetzt.count(0) && jetzt.count(-20)) << w;
        if (zuerstWeg.empty())
            for (double m : vorher)
                if (!jetzt.count(m)) zuerstWeg.insert(m);
        vorher = jetzt;
    }
    ASSERT_FALSE(zuerstWeg.empty());
    for (double m : zuerstWeg) EXPECT_TRUE(m == -15 || m == -7 || m == -2) << m;
}

// The colour at the middle of a cell of a row, drawn at 300 × 60.
QColor zellFarbe(const FluoreszenzVU& vu, double db, bool inZeile) {
    QImage bild(300, 60, QImage::Format_ARGB32_Premultiplied);
    bild.fill(Qt::black);
    {
        QPainter p(&bild);
        vu.zeichnen(p, {300, 60});
    }
    const auto g = FluoreszenzVU::geometrie({300, 60});
    for (const auto& s : FluoreszenzVU::segmente(g)) {
        if (s.form == FluoreszenzTestForm::strich || std::fabs(s.db - db) > 1e-9) continue;
        const double y = (inZeile ? g.yEin : g.yAus) + g.zeile / 2;
        return bild.pixelColor(static_cast<int>(s.x + s.breite / 2), static_cast<int>(y));
    }
    ADD_FAILURE() << "no cell for " << db;
    return {};
}

bool leuchtet(const QColor& c) { return c.greenF() > 0.6; }

TEST(FluoreszenzVU, WasLeuchtet) {
    FluoreszenzVU vu;
    vu.stand = {14, 14, 14, 14};
    EXPECT_TRUE(leuchtet(zellFarbe(vu, 8, false))) << "full scale lights mark 8";
    EXPECT_TRUE(leuchtet(zellFarbe(vu, 8, true)));
    vu.aktivEin = false;
    const QColor aus = zellFarbe(vu, 3, true);
    EXPECT_FALSE(leuchtet(aus));
    EXPECT_NEAR(aus.greenF(), FluoreszenzVU::dunkelfarbe().greenF(), 0.02) << "unlit whatever the input";

    // A held peak at 2.5 over a bar at −10 lights the cell of 2 only.
    vu = {};
    vu.stand = {-10, -40, 2.5, -40};
    EXPECT_TRUE(leuchtet(zellFarbe(vu, 2, false)));
    EXPECT_FALSE(leuchtet(zellFarbe(vu, 1, false)));
    EXPECT_FALSE(leuchtet(zellFarbe(vu, 3, false)));
    EXPECT_FALSE(leuchtet(zellFarbe(vu, -1, false)));
    vu.spitzeHalten = false;
    EXPECT_FALSE(leuchtet(zellFarbe(vu, 2, false))) << "peak hold off";
    // No marker for a peak below 0 dB.
    vu.spitzeHalten = true;
    vu.stand = {-10, -40, -0.5, -40};
    EXPECT_FALSE(leuchtet(zellFarbe(vu, -1, false)));
    EXPECT_FALSE(leuchtet(zellFarbe(vu, 0, false)));
    // Silence leaves every cell dark.
    vu.stand = {-106, -106, -106, -106};
    EXPECT_FALSE(leuchtet(zellFarbe(vu, -1, false)));
}

TEST(ChromKnopf, Ziehtabelle) {
    const struct {
        double start, dx, dy, wert;
    } faelle[] = {
        {1.0, 60, 0, 1.0},     {1.0, 0, 60, 0.625},   {1.0, 0, 120, 0.25},   {1.0, 0, 500, 0.25},
        {0.25, 30, 0, 0.4375}, {0.25, 30, -30, 0.625}, {0.5, 40, 40, 0.5},    {0.25, -10, 0, 0.25},
    };
    for (const auto& f : faelle)
        EXPECT_NEAR(ChromKnopf::gezogen(f.start, f.dx, f.dy, 0.25, 1.0), f.wert, 1e-12)
            << f.start << " " << f.dx << " " << f.dy;
    EXPECT_EQ(ChromKnopf::zeigerWinkel(0.25, 0.25, 1), -135);
    EXPECT_EQ(ChromKnopf::zeigerWinkel(0.625, 0.25, 1), 0);
    EXPECT_EQ(ChromKnopf::zeigerWinkel(1, 0.25, 1), 135);
}

TEST(ChromKnopf, KlickUndDoppelklick) {
    double jetzt = 100;
    ChromKnopf k(0.25, 1.0, nullptr, [&] { return jetzt; });
    std::vector<double> gemeldet;
    QObject::connect(&k, &ChromKnopf::wertGeaendert, [&](double w) { gemeldet.push_back(w); });
    // A click straight above the centre: the middle of the range.
    ansicht::klicken(&k, {15, 2});
    EXPECT_NEAR(k.wert(), 0.625, 1e-9);
    // A click near the centre changes nothing.
    jetzt += 10;
    ansicht::klicken(&k, {17, 15});
    EXPECT_NEAR(k.wert(), 0.625, 1e-9);
    // A second click within the double-click interval: full, wherever it lands.
    jetzt += 0.05;
    ansicht::klicken(&k, {3, 27});
    EXPECT_EQ(k.wert(), 1.0);
    // A press that wanders and comes back within 3 points is a click, after
    // the drag has already moved the value on the way.
    jetzt += 10;
    ansicht::maus(&k, QEvent::MouseButtonPress, {15, 15});
    ansicht::maus(&k, QEvent::MouseMove, {15, 75});
    EXPECT_NEAR(k.wert(), 0.625, 1e-9);
    ansicht::maus(&k, QEvent::MouseMove, {15, 17});
    ansicht::maus(&k, QEvent::MouseButtonRelease, {15, 17});
    EXPECT_NEAR(k.wert(), 1.0 - 2.0 / 120 * 0.75, 1e-9) << "no value at the centre: the drag's stays";
    // A real drag ends without a click.
    jetzt += 0.05;
    ansicht::ziehen(&k, {15, 15}, {0, 60});
    EXPECT_NEAR(k.wert(), 0.9875 - 0.375, 1e-9);
    EXPECT_FALSE(gemeldet.empty());
    EXPECT_EQ(gemeldet.back(), k.wert());
}

TEST(FluoreszenzPanel, DimmerUndLampeBleiben) {
    ansicht::Modell m;
    {
        FluoreszenzPanel panel(*m.m);
        EXPECT_EQ(panel.vu().helligkeit, 1.0);
        EXPECT_TRUE(panel.vu().spitzeHalten);
        EXPECT_TRUE(panel.lampe()->isChecked());
        EXPECT_EQ(panel.lampe()->toolTip(), "Peak Hold: Spitzenwert kurz festhalten");
        ansicht::ziehen(panel.dimmer(), {15, 15}, {0, 60});
        EXPECT_NEAR(panel.vu().helligkeit, 0.625, 1e-9);
        ansicht::klicken(panel.lampe());
        EXPECT_FALSE(panel.vu().spitzeHalten);
    }
    // A new panel (as after a restart) reads both back.
    EXPECT_NEAR(Einstellungen::vuHelligkeit.lesen(), 0.625, 1e-9);
    EXPECT_FALSE(Einstellungen::vuSpitzeHalten.lesen());
    FluoreszenzPanel panel(*m.m);
    EXPECT_NEAR(panel.vu().helligkeit, 0.625, 1e-9);
    EXPECT_FALSE(panel.lampe()->isChecked());
}

TEST(FluoreszenzPanel, FolgtDemModell) {
    ansicht::Modell m;
    FluoreszenzPanel panel(*m.m);
    EXPECT_FALSE(panel.vu().aktivEin);
    EXPECT_TRUE(panel.vu().aktivAus);
    m.m->live().vu = {-3, -8, 2, -1};
    panel.takt();
    EXPECT_EQ(panel.vu().stand, (VUStand{-3, -8, 2, -1}));
    panel.aktivEinSetzen(true);
    EXPECT_TRUE(panel.vu().aktivEin);
    // The picture of the meter draws without a screen.
    panel.resize(400, 70);
    const QImage bild = panel.grab().toImage();
    EXPECT_EQ(bild.width(), 400);
}

}  // namespace
