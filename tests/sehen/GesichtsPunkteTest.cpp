// The 28-point face layout, the crop box, the working size, the face frame,
// the Delaunay triangles and the key-frame curve.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Delaunay.h"
#include "GesichtsPunkte.h"

namespace {

// Checks x and y separately with non-fatal expectations, so one wrong point still lets the rest of
// the test report. The label in `was` tells which point failed.
void erwartePunkt(Punkt ist, Punkt soll, const std::string& was, float toleranz = 1e-4f) {
    EXPECT_NEAR(ist.x, soll.x, toleranz) << was;
    EXPECT_NEAR(ist.y, soll.y, toleranz) << was;
}

// Twice the signed area of triangle `d`, taken from the edges that leave its first corner.
// Swapping two corners flips the sign and collinear corners give 0, so callers use it both as an
// orientation check and, halved, as an area.
double kreuz(const std::vector<Punkt>& p, const Dreieck& d) {
    const double ax = p[d[0]].x, ay = p[d[0]].y;
    return (p[d[1]].x - ax) * (p[d[2]].y - ay) - (p[d[1]].y - ay) * (p[d[2]].x - ax);
}

}  // namespace

// The expected numbers follow from a 100 × 120 box. Points 0 to 19 run round an ellipse with half
// axes 53 and 73.2, so five indices make a quarter turn: 0 right, 5 bottom, 10 left, 15 top.
// Points 20 to 27 are the inner features.
TEST(GesichtsPunkte, VorlageUndVorgaben) {
    const std::vector<Punkt>& v = GesichtsPunkte::vorlage();
    ASSERT_EQ(v.size(), 28u);
    erwartePunkt(v[20], {32, 45.6f}, "linkes Auge");
    erwartePunkt(v[21], {68, 45.6f}, "rechtes Auge");
    erwartePunkt(v[0], {103, 60}, "Punkt 0");
    erwartePunkt(v[5], {50, 133.2f}, "Kinn");
    erwartePunkt(v[10], {-3, 60}, "Punkt 10");
    erwartePunkt(v[15], {50, -13.2f}, "über den Augen");
    // c0 = (50, 60); nose 0.1 h below it, mouth 0.3 h, corners ±0.17 w, lips ±0.025 h.
    erwartePunkt(v[22], {50, 72}, "Nase");
    erwartePunkt(v[24], {50, 96}, "Mund");
    erwartePunkt(v[23], {33, 96}, "linker Mundwinkel");
    erwartePunkt(v[25], {67, 96}, "rechter Mundwinkel");
    erwartePunkt(v[26], {50, 93}, "Oberlippe");
    erwartePunkt(v[27], {50, 99}, "Unterlippe");
}

TEST(GesichtsPunkte, MerkmaleUndVertauschteAugen) {
    // The eye names are deliberately the wrong way round: indices 20 and 21 go by x, not by name.
    // Mouth corners and lower lip are not given, so they are placed around the given mouth centre
    // (50, 95): 50 - 17 = 33 and 95 + 3 = 98.
    const Merkmale m{{"leftEye", {70, 40}}, {"rightEye", {30, 40}}, {"nose", {51, 70}}, {"outerLips", {50, 95}},
                     {"mouthTop", {50, 90}}};
    const std::vector<Punkt> p = GesichtsPunkte::aus({0, 0, 100, 120}, m);
    erwartePunkt(p[20], {30, 40}, "Punkt 20 hat das kleinere x");
    erwartePunkt(p[21], {70, 40}, "Punkt 21");
    erwartePunkt(p[22], {51, 70}, "Nase");
    erwartePunkt(p[24], {50, 95}, "Mund");
    erwartePunkt(p[26], {50, 90}, "Oberlippe");
    erwartePunkt(p[23], {33, 95}, "Mundwinkel aus der Vorgabe um M");
    erwartePunkt(p[27], {50, 98}, "Unterlippe aus der Vorgabe um M");

    // A tilted face: the defaults follow the eye axis.
    const Merkmale schief{{"leftEye", {40, 40}}, {"rightEye", {70, 70}}};
    const std::vector<Punkt> q = GesichtsPunkte::aus({0, 0, 100, 120}, schief);
    // Sine and cosine of 45°, the tilt of the line from (40, 40) to (70, 70). `e` runs along the
    // eyes and `n` is `e` turned by 90°, which points down the face because y grows downwards.
    const float r = std::sqrt(0.5f);
    const Punkt e{r, r}, n{-r, r};
    // The eyes' midpoint is (55, 55). The layout puts the eyes 0.12 h = 14.4 above the centre, so
    // the centre is found by going 14.4 back along `n`.
    const Punkt c0 = Punkt{55, 55} + n * 14.4f;
    erwartePunkt(q[0], c0 + e * 53.0f, "Punkt 0 auf der Augenachse");
    erwartePunkt(q[24], c0 + n * 36.0f, "Mund quer zur Achse");
}

TEST(GesichtsPunkte, Lippen) {
    EXPECT_TRUE(GesichtsPunkte::lippen({}).empty());
    // All points on the corner axis: only the corners.
    const Merkmale flach = GesichtsPunkte::lippen({{10, 50}, {20, 50}, {30, 50}, {40, 50}});
    // Leaving top and bottom out of the map, instead of reporting points on the axis, lets the
    // layout's defaults fill them in.
    EXPECT_EQ(flach.size(), 2u);
    erwartePunkt(flach.at("mouthLeft"), {10, 50}, "links");
    erwartePunkt(flach.at("mouthRight"), {40, 50}, "rechts");
    // An outer contour: top and bottom from the points within a quarter width of the centre.
    const Merkmale m = GesichtsPunkte::lippen({{0, 50}, {15, 44}, {20, 42}, {25, 44}, {40, 50}, {25, 57}, {20, 58}, {15, 57}});
    // Band 10 around x = 20: the six inner points; the corners lie outside.
    erwartePunkt(m.at("mouthTop"), {20, 50 - 20.0f / 3}, "oben");
    // The lips are means, not extremes: the lower points have y 57, 58 and 57, which gives 57.33,
    // and the upper ones 44, 42 and 44, which gives 43.33.
    erwartePunkt(m.at("mouthBottom"), {20, 50 + 22.0f / 3}, "unten");
    // Ties on the smallest x: the first point wins.
    const Merkmale t = GesichtsPunkte::lippen({{0, 10}, {0, 20}, {9, 15}});
    erwartePunkt(t.at("mouthLeft"), {0, 10}, "erster gewinnt");
}

TEST(GesichtsPunkte, ArbeitsgroesseUndAusschnitt) {
    EXPECT_EQ(GesichtsPunkte::arbeitsgroesse(1920, 1080, 512), std::make_pair(512, 288));
    // A picture that already fits keeps its size; nothing is scaled up.
    EXPECT_EQ(GesichtsPunkte::arbeitsgroesse(100, 50, 512), std::make_pair(100, 50));
    EXPECT_EQ(GesichtsPunkte::arbeitsgroesse(1280, 720, 512), std::make_pair(512, 288));
    // Halves round to even: 5 × 0.5 = 2.5 → 2, 7 × 0.5 = 3.5 → 4.
    EXPECT_EQ(GesichtsPunkte::arbeitsgroesse(1024, 5, 512), std::make_pair(512, 2));
    EXPECT_EQ(GesichtsPunkte::arbeitsgroesse(1024, 7, 512), std::make_pair(512, 4));
    // 1 × 512 / 5000 would round to 0, so the short side is held at no less than 1.
    EXPECT_EQ(GesichtsPunkte::arbeitsgroesse(5000, 1, 512), std::make_pair(512, 1));

    // 40 px wide with rand 0.35: margin max(14, 8) = 14.
    const std::vector<Punkt> breit{{100, 50}, {140, 90}};
    EXPECT_EQ(GesichtsPunkte::ausschnitt(breit, 384, 288, 0.35f, 16), (GesichtsPunkte::Ausschnitt{86, 36, 154, 104}));
    // 10 px wide: margin 8; a NaN point is ignored.
    const std::vector<Punkt> schmal{{100.5f, 50.5f}, {110.5f, 60.5f}, {std::numeric_limits<float>::quiet_NaN(), 3}};
    // The box grows outwards to whole pixels: 100.5 - 8 = 92.5 becomes 92, and 110.5 + 8 = 118.5
    // becomes 119.
    EXPECT_EQ(GesichtsPunkte::ausschnitt(schmal, 384, 288, 0.35f, 16), (GesichtsPunkte::Ausschnitt{92, 42, 119, 69}));
    // Clipped at the edge and then below the minimum.
    const std::vector<Punkt> rand{{380, 100}, {383, 130}};
    // The margin comes from the width of 3, not the height of 30, so it is the minimum of 8. The
    // right edge 383 + 8 = 391 is cut to 384, leaving 12 px: enough for a minimum of 10, too
    // little for 16.
    EXPECT_EQ(GesichtsPunkte::ausschnitt(rand, 384, 288, 0.35f, 10), (GesichtsPunkte::Ausschnitt{372, 92, 384, 138}));
    EXPECT_FALSE(GesichtsPunkte::ausschnitt(rand, 384, 288, 0.35f, 16).has_value());
}

TEST(GesichtsGeometrie, RahmenDesGesichts) {
    const GesichtsGeometrie g(GesichtsPunkte::vorlage());
    EXPECT_FLOAT_EQ(g.augenAbstand, 36.0f);
    erwartePunkt(g.achse, {1, 0}, "Achse");
    erwartePunkt(g.unten, {0, 1}, "unten");
    EXPECT_NEAR(g.breite, 106.0f, 1e-4f);
    // Halfway between the eye line at 45.6 and the upper lip at 93, so not the centre of the
    // ellipse.
    erwartePunkt(g.mitte, {50, (45.6f + 93.0f) / 2}, "Mitte");
    EXPECT_FLOAT_EQ(g.winkel, 0.0f);
    // Both arguments are in units of the face width, the vertical one too: 0.5 × 106 = 53 and
    // -0.25 × 106 = -26.5.
    erwartePunkt(g.bild(0.5f, -0.25f), g.mitte + Punkt{53.0f, -26.5f}, "bild");

    std::vector<Punkt> p = GesichtsPunkte::vorlage();
    p[21] = p[20] + Punkt{0, 10};  // eye axis straight down
    EXPECT_NEAR(GesichtsGeometrie(p).winkel, 90.0f, 1e-4f);
    p[21] = p[20];
    // Coinciding eyes give a tiny positive distance instead of 0, so dividing by it stays finite.
    EXPECT_FLOAT_EQ(GesichtsGeometrie(p).augenAbstand, 1e-5f);
}

TEST(Delaunay, VorlageIstEchteDelaunayZerlegung) {
    const std::vector<Punkt>& p = GesichtsPunkte::vorlage();
    const std::vector<Dreieck>& d = GesichtsPunkte::vorlageDreiecke();
    ASSERT_FALSE(d.empty());
    // The same address on a second call shows that the triangles are kept and handed out by
    // reference, not built anew.
    EXPECT_EQ(&d, &GesichtsPunkte::vorlageDreiecke());
    double flaeche = 0.0;
    for (const Dreieck& t : d) {
        // Fatal on purpose: `D` below is twice this value, and a flat triangle would make the
        // circumcentre divide by zero.
        ASSERT_GT(kreuz(p, t), 0.0);  // counter-clockwise in image terms
        flaeche += kreuz(p, t) / 2.0;
        // Empty circumcircle: no other point strictly inside.
        const double ax = p[t[0]].x, ay = p[t[0]].y, bx = p[t[1]].x, by = p[t[1]].y, cx = p[t[2]].x, cy = p[t[2]].y;
        const double D = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
        const double mx = ((ax * ax + ay * ay) * (by - cy) + (bx * bx + by * by) * (cy - ay) + (cx * cx + cy * cy) * (ay - by)) / D;
        const double my = ((ax * ax + ay * ay) * (cx - bx) + (bx * bx + by * by) * (ax - cx) + (cx * cx + cy * cy) * (bx - ax)) / D;
        const double r2 = (ax - mx) * (ax - mx) + (ay - my) * (ay - my);
        for (int i = 0; i < 28; ++i) {
            if (i == t[0] || i == t[1] || i == t[2]) continue;
            const double q = (p[i].x - mx) * (p[i].x - mx) + (p[i].y - my) * (p[i].y - my);
            // The small slack admits points on the circle itself, as mirrored pairs of ellipse
            // points share one.
            EXPECT_GE(q, r2 * (1 - 1e-9)) << "Punkt " << i << " im Umkreis";
        }
    }
    // The triangles tile the convex hull, which is the 20-point ellipse.
    double ellipse = 0.0;
    // Shoelace formula over the closed outline; the modulo joins point 19 back to point 0.
    for (int i = 0; i < 20; ++i) ellipse += (p[i].x * p[(i + 1) % 20].y - p[(i + 1) % 20].x * p[i].y) / 2.0;
    EXPECT_NEAR(flaeche, std::abs(ellipse), 1e-3);
    // Every point is a corner of some triangle.
    std::vector<bool> benutzt(28, false);
    for (const Dreieck& t : d)
        for (int i : t) benutzt[static_cast<std::size_t>(i)] = true;
    // The area sum alone would miss a skipped inner point, since larger triangles could cover its
    // place.
    for (int i = 0; i < 28; ++i) EXPECT_TRUE(benutzt[static_cast<std::size_t>(i)]) << i;
}

TEST(Delaunay, RandfaelleUndFlacheDelle) {
    EXPECT_TRUE(Delaunay::dreiecke({{0, 0}, {1, 1}}).empty());
    EXPECT_TRUE(Delaunay::dreiecke({{0, 0}, {1, 1}, {2, 2}}).empty());
    const auto eins = Delaunay::dreiecke({{0, 0}, {0, 10}, {10, 0}});
    ASSERT_EQ(eins.size(), 1u);
    // The corners in input order give -100, so the triangulation has to reorder them to pass.
    EXPECT_GT(kreuz({{0, 0}, {0, 10}, {10, 0}}, eins[0]), 0.0);
    // A square gives two triangles covering it.
    const std::vector<Punkt> q{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}};
    const auto vier = Delaunay::dreiecke(q);
    double f = 0;
    for (const auto& t : vier) f += kreuz(q, t) / 2;
    EXPECT_NEAR(f, 100.0, 1e-9);
    // A point just inside a long edge leaves a very flat dent that is closed.
    const std::vector<Punkt> delle{{0, 0}, {100, 0}, {50, 0.01f}, {50, 40}};
    double g = 0;
    for (const auto& t : Delaunay::dreiecke(delle)) {
        EXPECT_GT(kreuz(delle, t), 0.0);
        g += kreuz(delle, t) / 2;
    }
    // The flat triangle under the dent has area 100 × 0.01 / 2 = 0.5. Without it the sum would be
    // 1999.5, well outside the tolerance.
    EXPECT_NEAR(g, 100.0 * 40.0 / 2.0, 1e-2);
}

TEST(Delaunay, AffinBildetEckenAb) {
    const std::array<Punkt, 3> von{Punkt{1, 2}, Punkt{7, 3}, Punkt{2, 9}};
    const std::array<Punkt, 3> nach{Punkt{10, 10}, Punkt{20, 12}, Punkt{11, 25}};
    // Each row holds the factors for x and y and then the shift; `r1` yields the new x and `r2`
    // the new y.
    const auto [r1, r2] = Delaunay::affin(von, nach);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(r1[0] * von[i].x + r1[1] * von[i].y + r1[2], nach[i].x, 1e-4f);
        EXPECT_NEAR(r2[0] * von[i].x + r2[1] * von[i].y + r2[2], nach[i].y, 1e-4f);
    }
    const auto [e1, e2] = Delaunay::affin(von, von);
    EXPECT_NEAR(e1[0], 1, 1e-6f);
    EXPECT_NEAR(e1[1], 0, 1e-6f);
    EXPECT_NEAR(e2[1], 1, 1e-6f);
    EXPECT_NEAR(e2[2], 0, 1e-5f);
}

TEST(Phase, Schluesselkurve) {
    const std::vector<std::pair<double, double>> k{{0, 0}, {10, 1}};
    struct Fall {
        double t, soll;
    };
    // The curve eases in and out as 3u² - 2u³: at t = 2.5, u = 0.25 gives 0.1875 - 0.03125 =
    // 0.15625. Past the last key its value holds.
    for (const Fall& f : {Fall{0, 0}, Fall{5, 0.5}, Fall{2.5, 0.15625}, Fall{10, 1}, Fall{20, 1}})
        EXPECT_DOUBLE_EQ(phase(f.t, k), f.soll) << f.t;
    // Two keys at time 1 make a jump: the curve heads for 4 before it and starts from 9 at it, so
    // t = 2 lies halfway between 9 and 5.
    const std::vector<std::pair<double, double>> drei{{0, 2}, {1, 4}, {1, 9}, {3, 5}};
    EXPECT_DOUBLE_EQ(phase(0.5, drei), 3.0);
    EXPECT_DOUBLE_EQ(phase(1.0, drei), 9.0);  // the empty interval [1, 1) is skipped
    EXPECT_DOUBLE_EQ(phase(2.0, drei), 7.0);
    EXPECT_DOUBLE_EQ(phase(4.0, {{0, 3}}), 3.0);
}
