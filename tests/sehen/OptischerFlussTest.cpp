// Working images, the pyramid, the derivatives and the flow: OpenCV as the
// oracle for the filters and, with a tolerance, for Lucas-Kanade; known
// shifts and rotations of a textured picture for the whole step.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <opencv2/core.hpp>
#include <dlib/image_io.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "ArbeitsBild.h"
#include "GesichtsPunkte.h"
#include "OptischerFluss.h"
#include "SehHilfen.h"

using SehHilfen::bewegt;
using SehHilfen::gesicht;
using SehHilfen::um;

namespace {

// The matrix shares the picture's floats instead of copying them, so g must outlive it. The
// const_cast is there because cv::Mat takes a non-const pointer; pass the result only as a source,
// or the const picture is written to.
cv::Mat alsMat(const GrauBild& g) { return cv::Mat(g.hoehe, g.breite, CV_32F, const_cast<float*>(g.werte.data())); }

}  // namespace

TEST(ArbeitsBild, GrauWieOpenCV) {
    std::vector<std::uint8_t> bgra(37 * 11 * 4);
    // Bytes 0 to 3 come out as 0, 239, 222 and 206, so alpha varies too and would show in the grey
    // values if it were mixed in.
    for (std::size_t i = 0; i < bgra.size(); ++i) bgra[i] = static_cast<std::uint8_t>((i * 7919u + i / 3) % 256);
    const ArbeitsBild bild(37, 11, bgra);
    cv::Mat grau;
    cv::cvtColor(cv::Mat(11, 37, CV_8UC4, bgra.data()), grau, cv::COLOR_BGRA2GRAY);
    // Exact equality: the grey values, though compared as numbers of the working image's own type,
    // must be whole and rounded just as OpenCV rounds its bytes.
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 37; ++x) ASSERT_EQ(bild.grau.at(x, y), grau.at<std::uint8_t>(y, x)) << x << "," << y;
}

TEST(ArbeitsBild, AusPixelPufferUndPng) {
    // Rows with padding: only the first 4 × breite bytes of each row count.
    const int b = 5, h = 3, zeile = 4 * b + 12;
    // The pixel bytes written below lie in 0–19, 40–59 and 80–99, so the filler 77 cannot occur
    // among them and a padding byte taken for a pixel would be noticed.
    std::vector<std::uint8_t> puffer(static_cast<std::size_t>(zeile * h), 77);
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < 4 * b; ++i) puffer[static_cast<std::size_t>(y * zeile + i)] = static_cast<std::uint8_t>(y * 40 + i);
    PixelPuffer p{PixelPuffer::Format::bgra8, b, h, zeile, puffer.data()};
    const auto gleich = ArbeitsBild::aus(p, b, h);
    ASSERT_TRUE(gleich.has_value());
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < 4 * b; ++i) EXPECT_EQ(gleich->bgra[static_cast<std::size_t>(y * 4 * b + i)], y * 40 + i);

    // At another size only the dimensions are checked: 2 × 1 pixels give 8 colour bytes and 2 grey
    // values.
    const auto kleiner = ArbeitsBild::aus(p, 2, 1);
    ASSERT_TRUE(kleiner.has_value());
    EXPECT_EQ(kleiner->bgra.size(), 8u);
    EXPECT_EQ(kleiner->grau.werte.size(), 2u);

    PixelPuffer anders = p;
    anders.format = PixelPuffer::Format::rgba8;
    EXPECT_FALSE(ArbeitsBild::aus(anders, b, h).has_value());
    PixelPuffer ohne = p;
    ohne.daten = nullptr;
    EXPECT_FALSE(ArbeitsBild::aus(ohne, b, h).has_value());

    // Decoding with dlib checks the file independently of the encoder's own buffers. It must be
    // RGB without alpha, and the loop compares by channel name because the working image stores
    // blue first.
    const auto png = gleich->png();
    ASSERT_TRUE(png.has_value());
    const dlib::png_loader leser(png->data(), png->size());
    EXPECT_TRUE(leser.is_rgb());
    dlib::array2d<dlib::rgb_pixel> zurueck;
    leser.get_image(zurueck);
    ASSERT_EQ(zurueck.nc(), b);
    ASSERT_EQ(zurueck.nr(), h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            const std::uint8_t* q = &gleich->bgra[static_cast<std::size_t>((y * b + x) * 4)];
            EXPECT_EQ(zurueck[y][x].blue, q[0]);
            EXPECT_EQ(zurueck[y][x].green, q[1]);
            EXPECT_EQ(zurueck[y][x].red, q[2]);
        }
    EXPECT_FALSE(ArbeitsBild().png().has_value());
}

TEST(OptischerFluss, PyramidenStufen) {
    auto stufen = [](int b, int h) {
        return OptischerFluss::pyramide(GrauBild{b, h, std::vector<float>(static_cast<std::size_t>(b * h), 1.0f)}).size();
    };
    // A side of 41 halves to 21, rounded up, and gets a second level; 40 would halve to 20 and
    // gets none. At 100 × 50 the second level is 50 × 25, and a third would be only 25 × 13. 1000
    // × 1000 stops at 125 × 125 although 63 × 63 would still be large enough, so the count is
    // capped at four.
    EXPECT_EQ(stufen(40, 40), 1u);
    EXPECT_EQ(stufen(41, 41), 2u);
    EXPECT_EQ(OptischerFluss::pyramide(GrauBild{41, 41, std::vector<float>(41 * 41)})[1].breite, 21);
    EXPECT_EQ(stufen(384, 288), 4u);
    EXPECT_EQ(stufen(1000, 1000), 4u);
    EXPECT_EQ(stufen(100, 50), 2u);

    // One row, so the vertical pass can only meet that row again and the result shows the
    // horizontal weights 1 4 6 4 1 alone: 480 / 16 = 30 for column 0 and 672 / 16 = 42 for column
    // 1.
    const GrauBild drei{3, 1, {16.0f, 32.0f, 64.0f}};
    const GrauBild klein = drei.verkleinert();
    EXPECT_EQ(klein.breite, 2);
    EXPECT_EQ(klein.hoehe, 1);
    // Column 0 reads 64 32 16 32 64 (reflect-101), column 1 reads 16 32 64 32 16.
    EXPECT_FLOAT_EQ(klein.werte[0], (64 + 4 * 32 + 6 * 16 + 4 * 32 + 64) / 16.0f);
    EXPECT_FLOAT_EQ(klein.werte[1], (16 + 4 * 32 + 6 * 64 + 4 * 32 + 16) / 16.0f);
    // A single pixel has no neighbour to reflect to; the border rule must fall back on the pixel
    // itself instead of reading outside the picture.
    const GrauBild eins{1, 1, {10.0f}};
    EXPECT_FLOAT_EQ(eins.verkleinert().werte[0], 10.0f);
}

TEST(OptischerFluss, VerkleinertUndAbleitungenWieOpenCV) {
    // One odd and one even side, so both ways of halving are compared: 53 × 38 becomes 27 × 19.
    const ArbeitsBild bild = bewegt(53, 38, um(0, 1, {}, {}));
    cv::Mat ocv;
    cv::pyrDown(alsMat(bild.grau), ocv);
    const GrauBild klein = bild.grau.verkleinert();
    ASSERT_EQ(ocv.cols, klein.breite);
    ASSERT_EQ(ocv.rows, klein.hoehe);
    for (int y = 0; y < klein.hoehe; ++y)
        for (int x = 0; x < klein.breite; ++x) EXPECT_NEAR(klein.at(x, y), ocv.at<float>(y, x), 1e-3f);

    const auto [ix, iy] = OptischerFluss::ableitungen(bild.grau);
    cv::Mat sx, sy;
    // The Scharr weights 3, 10, 3 add up to 16 and the two columns lie 2 pixels apart, so 1 / 32
    // yields grey levels per pixel: a ramp rising by 1 per pixel gives 16 · 2 / 32 = 1. The border
    // mode matters as well, since the edge pixels are compared too.
    cv::Scharr(alsMat(bild.grau), sx, CV_32F, 1, 0, 1.0 / 32.0, 0.0, cv::BORDER_REPLICATE);
    cv::Scharr(alsMat(bild.grau), sy, CV_32F, 0, 1, 1.0 / 32.0, 0.0, cv::BORDER_REPLICATE);
    for (int y = 0; y < bild.hoehe; ++y)
        for (int x = 0; x < bild.breite; ++x) {
            EXPECT_NEAR(ix[static_cast<std::size_t>(y * bild.breite + x)], sx.at<float>(y, x), 1e-3f);
            EXPECT_NEAR(iy[static_cast<std::size_t>(y * bild.breite + x)], sy.at<float>(y, x), 1e-3f);
        }
}

TEST(OptischerFluss, LucasKanadeNahAnOpenCV) {
    const int b = 160, h = 120;
    // The centre (80, 60) moves to (84.3, 57.4); the other points also turn and spread a little,
    // so the flow differs from point to point.
    const auto s = um(3.0f, 1.01f, {80, 60}, {4.3f, -2.6f});
    const ArbeitsBild a = bewegt(b, h, um(0, 1, {}, {})), c = bewegt(b, h, s);
    const FlussBild fa(a.grau), fc(c.grau);
    std::vector<Punkt> punkte = gesicht({50, 25}, 0.55f);
    const auto eigen = OptischerFluss::lucasKanade(fa, fc, punkte);

    cv::Mat ga(h, b, CV_8U), gc(h, b, CV_8U);
    for (int i = 0; i < b * h; ++i) {
        // OpenCV's tracker wants 8-bit pictures. The grey values are whole numbers, so the cast
        // loses nothing, and a freshly allocated cv::Mat has no gaps between rows, which allows
        // the flat index.
        ga.data[i] = static_cast<std::uint8_t>(a.grau.werte[static_cast<std::size_t>(i)]);
        gc.data[i] = static_cast<std::uint8_t>(c.grau.werte[static_cast<std::size_t>(i)]);
    }
    std::vector<cv::Point2f> von, nach;
    for (const Punkt& p : punkte) von.emplace_back(p.x, p.y);
    std::vector<std::uint8_t> status;
    std::vector<float> fehler;
    // The level argument counts from zero, so 3 allows up to four levels. With flags 0 the error
    // is the mean absolute grey difference of the two windows, which is what the last comparison
    // below relies on.
    cv::calcOpticalFlowPyrLK(ga, gc, von, nach, status, fehler, cv::Size(21, 21), 3,
                             cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.03), 0, 1e-4);
    for (std::size_t i = 0; i < punkte.size(); ++i) {
        ASSERT_TRUE(eigen[i].status) << i;
        ASSERT_TRUE(status[i]) << i;
        EXPECT_NEAR(eigen[i].position.x, nach[i].x, 0.1f) << i;
        EXPECT_NEAR(eigen[i].position.y, nach[i].y, 0.1f) << i;
        EXPECT_NEAR(eigen[i].fehler, fehler[i], 1.0f) << i;
    }
}

TEST(OptischerFluss, VerfolgenTrifftBekannteBewegung) {
    const int b = 192, h = 144;
    const ArbeitsBild a = bewegt(b, h, um(0, 1, {}, {}));
    const FlussBild fa(a.grau);
    const std::vector<Punkt> punkte = gesicht({60, 25}, 0.6f);
    struct Fall {
        const char* name;
        OptischerFluss::Aehnlichkeit s;
    };
    for (const Fall& f : {Fall{"Verschiebung", um(0, 1, {}, {3.3f, -2.1f})},
                          Fall{"Drehung", um(2.0f, 1.0f, {96, 72}, {0, 0})},
                          Fall{"Drehung, Zoom und Verschiebung", um(-2.0f, 1.02f, {90, 70}, {-6.5f, 4.25f})},
                          Fall{"Stillstand", um(0, 1, {}, {})}}) {
        const FlussBild fc(bewegt(b, h, f.s).grau);
        const auto weiter = OptischerFluss::verfolgen(fa, fc, punkte);
        ASSERT_TRUE(weiter.has_value()) << f.name;
        float groesste = 0.0f;
        // The worst point counts, not the average, so a single point left behind fails the case.
        for (std::size_t i = 0; i < punkte.size(); ++i)
            groesste = std::max(groesste, laenge((*weiter)[i] - f.s.abbilden(punkte[i])));
        EXPECT_LT(groesste, 0.05f) << f.name;
    }
}

TEST(OptischerFluss, VerloreneUndZuWenigePunkte) {
    const int b = 160, h = 120;
    const FlussBild fa(bewegt(b, h, um(0, 1, {}, {})).grau);
    const auto s = um(0, 1, {}, {2.0f, 1.0f});
    const FlussBild fc(bewegt(b, h, s).grau);

    // A window that leaves the picture at level 0 fails with error 0 but is
    // still moved by the fitted similarity.
    std::vector<Punkt> punkte = gesicht({50, 25}, 0.55f);
    punkte.push_back({-40.0f, 50.0f});
    const auto lk = OptischerFluss::lucasKanade(fa, fc, punkte);
    EXPECT_FALSE(lk.back().status);
    EXPECT_EQ(lk.back().fehler, 0.0f);
    const auto weiter = OptischerFluss::verfolgen(fa, fc, punkte);
    ASSERT_TRUE(weiter.has_value());
    // The expected place is (-38, 51). It can only come from the motion of the other points, as
    // this one was not followed itself.
    EXPECT_LT(laenge(weiter->back() - s.abbilden(punkte.back())), 0.05f);

    // Seven followed points are too few.
    const std::vector<Punkt> sieben(punkte.begin(), punkte.begin() + 7);
    EXPECT_FALSE(OptischerFluss::verfolgen(fa, fc, sieben).has_value());
    // All points at one place: no similarity can be fitted.
    EXPECT_FALSE(OptischerFluss::verfolgen(fa, fc, std::vector<Punkt>(10, Punkt{80, 60})).has_value());
    // A flat picture has nothing to follow.
    const GrauBild flach{b, h, std::vector<float>(static_cast<std::size_t>(b * h), 90.0f)};
    EXPECT_FALSE(OptischerFluss::verfolgen(FlussBild(flach), FlussBild(flach), punkte).has_value());
}

TEST(OptischerFluss, AehnlichkeitMitAusreissern) {
    const auto s = um(10.0f, 1.2f, {5, 5}, {3, -1});
    std::vector<Punkt> von, nach;
    for (int i = 0; i < 10; ++i) {
        // The y values i · 5 mod 11 differ for all ten i, so no two points coincide.
        const Punkt p{static_cast<float>(i * 3 % 7), static_cast<float>(i * 5 % 11)};
        von.push_back(p);
        nach.push_back(s.abbilden(p));
    }
    // Shifts of 20 and 15 pixels lie far beyond the threshold of 3, which leaves 8 of the 10 pairs
    // as inliers. The narrow tolerances below hold only if these two have no part in the final
    // fit.
    nach[2] += Punkt{20, 0};
    nach[7] += Punkt{0, -15};
    const auto m = OptischerFluss::aehnlichkeit(von, nach, 3.0f);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->inlier, 8);
    EXPECT_NEAR(m->a, s.a, 1e-4f);
    EXPECT_NEAR(m->b, s.b, 1e-4f);
    EXPECT_NEAR(m->t.x, s.t.x, 1e-3f);
    EXPECT_NEAR(m->t.y, s.t.y, 1e-3f);
    // A similarity has four unknowns, a, b and the two parts of t, and one pair of points gives
    // only two equations.
    EXPECT_FALSE(OptischerFluss::aehnlichkeit({Punkt{1, 1}}, {Punkt{2, 2}}, 3.0f).has_value());
}
