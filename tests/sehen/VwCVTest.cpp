// The CPU image operations: the edge cases of their definition, and OpenCV
// as the oracle where they follow its conventions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "VwCV.h"
#include "VwZufall.h"

namespace {

// Checks the CPU image operations in two ways: against OpenCV on seeded random or smooth fields,
// and against small hand-computed fields where a border rule or exact result matters. The helpers
// build a field or mask from a fixed seed, turn a field into a cv::Mat and reduce a comparison to
// its largest absolute difference. Each oracle test then runs one input through both sides and
// bounds that single number. Tolerances are small where both sides compute in float, one level for
// 8-bit blurring, and zero where values are merely copied.
VwFeld zufallsFeld(int b, int h, int k, std::uint64_t saat) {
    VwZufall z(saat);
    VwFeld f(b, h, k);
    for (float& v : f.d) v = z.gleich(0.0f, 255.0f);
    return f;
}

// A smooth picture: neighbouring values differ by a few levels at most.
VwFeld glattesFeld(int b, int h, int k) {
    VwFeld f(b, h, k);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x)
            for (int c = 0; c < k; ++c)
                f.at(x, y, c) = 128.0f + 90.0f * std::sin(0.21f * x + 0.5f * c) * std::cos(0.17f * y);
    return f;
}

// The Mat constructor only wraps the field's interleaved rows and wants a non-const pointer, hence
// the cast. The clone gives the result its own memory, so it neither dangles after a temporary
// field nor lets OpenCV write into the source.
cv::Mat vwCVTestAlsMat(const VwFeld& f) {
    return cv::Mat(f.h, f.b, CV_32FC(f.k), const_cast<float*>(f.d.data())).clone();
}

float groessteAbweichung(const VwFeld& f, const cv::Mat& m) {
    EXPECT_EQ(m.rows, f.h);
    EXPECT_EQ(m.cols, f.b);
    EXPECT_EQ(m.channels(), f.k);
    // Converting to float first lets 8-bit and float results share one comparison; the channel
    // count stays as it was.
    cv::Mat m32;
    m.convertTo(m32, CV_32F);
    float g = 0.0f;
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.b; ++x)
            for (int c = 0; c < f.k; ++c) g = std::max(g, std::abs(f.at(x, y, c) - m32.ptr<float>(y)[x * f.k + c]));
    return g;
}

std::vector<std::uint8_t> zufallsMaske(int b, int h, float anteil, std::uint64_t saat) {
    VwZufall z(saat);
    std::vector<std::uint8_t> m(static_cast<std::size_t>(b * h));
    // Set pixels get varied values from 1 to 254 instead of one fixed value, so an operation that
    // tests for a particular byte rather than for non-zero would show up.
    for (auto& v : m) v = z.einheit() < anteil ? static_cast<std::uint8_t>(1 + z.ganz(254)) : 0;
    return m;
}

}  // namespace

TEST(VwCV, KernGroesseUndKern) {
    struct Fall {
        float sigma;
        bool u8;
        int n;
    };
    // The expected sizes follow 8 sigma + 1 for floats and 6 sigma + 1 for 8-bit data, rounded and
    // then made odd. Sigma 0.0625 gives 1.5, which becomes 2 and then 3, while 0.06 gives 1.48 and
    // stays at 1. A sigma of zero or below expects a single tap.
    for (const Fall& f : {Fall{0.06f, false, 1}, Fall{0.0625f, false, 3}, Fall{0.1f, false, 3}, Fall{0.08f, true, 1},
                          Fall{1.0f / 12.0f, true, 3}, Fall{1.0f, false, 9}, Fall{1.0f, true, 7}, Fall{2.0f, true, 13},
                          Fall{2.0f, false, 17}, Fall{0.0f, false, 1}, Fall{-1.0f, false, 1}}) {
        EXPECT_EQ(VwCV::kernGroesse(f.sigma, f.u8), f.n) << "sigma " << f.sigma << " u8 " << f.u8;
    }
    const std::vector<float> k = VwCV::gaussKern(1.0f, 5);
    ASSERT_EQ(k.size(), 5u);
    EXPECT_FLOAT_EQ(k[0], k[4]);
    EXPECT_NEAR(k[0] + k[1] + k[2] + k[3] + k[4], 1.0f, 1e-6f);
    // One step from the centre at sigma 1 the weight ratio is exp(-1/2); the normalising factor
    // cancels out.
    EXPECT_NEAR(k[1] / k[2], std::exp(-0.5f), 1e-6f);
    // OpenCV's kernel for the same size and sigma.
    const cv::Mat ocv = cv::getGaussianKernel(9, 1.3, CV_32F);
    const std::vector<float> eigen = VwCV::gaussKern(1.3f, 9);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(eigen[i], ocv.at<float>(i), 1e-6f);
}

TEST(VwCV, GaussWieOpenCV) {
    struct Fall {
        int b, h, k;
        float sx;
        std::optional<float> sy;
    };
    // The small sides are deliberate: sigma 3 means 25 taps on a width of 5, so reflection has to
    // fold more than once, and a side of 1 has no neighbour to reflect to.
    for (const Fall& f : {Fall{37, 23, 1, 1.4f, std::nullopt}, Fall{20, 31, 3, 0.8f, 2.5f}, Fall{5, 40, 1, 3.0f, 0.5f},
                          Fall{1, 9, 1, 1.0f, std::nullopt}, Fall{64, 1, 2, 2.0f, std::nullopt}}) {
        const VwFeld feld = zufallsFeld(f.b, f.h, f.k, 17);
        const VwFeld eigen = VwCV::gauss(feld, f.sx, f.sy);
        const float sy = f.sy.value_or(f.sx);
        cv::Mat ocv;
        // Passing the sizes from kernGroesse keeps this check to weights, borders and the separate
        // vertical sigma, which falls back to the horizontal one when absent.
        cv::GaussianBlur(vwCVTestAlsMat(feld), ocv, cv::Size(VwCV::kernGroesse(f.sx, false), VwCV::kernGroesse(sy, false)), f.sx,
                         sy, cv::BORDER_REFLECT_101);
        EXPECT_LT(groessteAbweichung(eigen, ocv), 2e-3f) << f.b << "x" << f.h << "x" << f.k;
    }
    // 8-bit data: OpenCV picks the size by its own 3-sigma rule and computes in
    // fixed point; the rounded floats agree within one level.
    const VwFeld feld = zufallsFeld(41, 29, 1, 5).map([](float v) { return std::floor(v); });
    cv::Mat bytes;
    vwCVTestAlsMat(feld).convertTo(bytes, CV_8U);
    cv::Mat ocv;
    cv::GaussianBlur(bytes, ocv, cv::Size(0, 0), 1.7, 1.7, cv::BORDER_REFLECT_101);
    const VwFeld eigen = VwCV::gauss(feld, 1.7f, std::nullopt, true);
    EXPECT_LE(groessteAbweichung(eigen, ocv), 1.0f);
    for (float v : eigen.d) EXPECT_EQ(v, std::floor(v));
}

TEST(VwCV, GaussMitEinemTapLaesstWerte) {
    const VwFeld feld(3, 1, 1, {1.2f, 7.6f, 3.5f});
    EXPECT_EQ(VwCV::gauss(feld, 0.05f).d, feld.d);
    // A single tap leaves nothing to blur, yet the 8-bit mode still rounds: 1.2 becomes 1, 7.6
    // becomes 8 and 3.5 becomes 4.
    EXPECT_EQ(VwCV::gauss(feld, 0.08f, std::nullopt, true).d, (std::vector<float>{1.0f, 8.0f, 4.0f}));
    // 0.1 already has three taps, though the outer weights are e^-50.
    EXPECT_EQ(VwCV::gaussKern(0.1f, VwCV::kernGroesse(0.1f, false)).size(), 3u);
}

TEST(VwCV, LinearWieOpenCV) {
    const VwFeld feld = zufallsFeld(23, 17, 3, 8);
    // From 23x17 these sizes shrink both sides, enlarge both, change only one side while the other
    // keeps its length, and collapse to one pixel.
    for (const auto& [b, h] : {std::pair{11, 9}, std::pair{40, 31}, std::pair{23, 5}, std::pair{7, 17}, std::pair{1, 1}}) {
        cv::Mat ocv;
        cv::resize(vwCVTestAlsMat(feld), ocv, cv::Size(b, h), 0, 0, cv::INTER_LINEAR);
        EXPECT_LT(groessteAbweichung(VwCV::linear(feld, b, h), ocv), 2e-3f) << b << "x" << h;
    }
    const VwFeld gerundet = VwCV::linear(feld, 30, 20, true);
    for (float v : gerundet.d) EXPECT_EQ(v, std::floor(v));
    // An unchanged size must reproduce the input bit for bit, hence equality instead of a
    // tolerance.
    EXPECT_EQ(VwCV::linear(feld, 23, 17).d, feld.d);
}

TEST(VwCV, FlaecheWieOpenCVUndIhreGewichte) {
    const VwFeld feld = zufallsFeld(30, 21, 2, 9);
    // From 30x21, 15x7 has the whole factors 2 and 3, while 11x8 splits source cells between
    // targets. No case enlarges, because OpenCV's INTER_AREA then switches to a form of linear
    // interpolation; enlarging is checked by hand below.
    for (const auto& [b, h] : {std::pair{15, 7}, std::pair{11, 8}, std::pair{7, 20}, std::pair{1, 1}}) {
        cv::Mat ocv;
        cv::resize(vwCVTestAlsMat(feld), ocv, cv::Size(b, h), 0, 0, cv::INTER_AREA);
        EXPECT_LT(groessteAbweichung(VwCV::flaeche(feld, b, h), ocv), 2e-3f) << b << "x" << h;
    }
    EXPECT_EQ(VwCV::flaeche(feld, 30, 21).d, feld.d);

    const VwFeld vier(4, 1, 1, {1.0f, 3.0f, 10.0f, 20.0f});
    EXPECT_EQ(VwCV::flaeche(vier, 2, 1).d, (std::vector<float>{2.0f, 15.0f}));
    // Each entry lists source index and weight for one target cell. Going from 3 to 2, a target
    // spans 1.5 source cells: the first takes all of cell 0 and half of cell 1, so 1/1.5 = 2/3 and
    // 0.5/1.5 = 1/3.
    const auto g = VwCV::gewichte(3, 2);
    ASSERT_EQ(g.size(), 2u);
    ASSERT_EQ(g[0].size(), 2u);
    EXPECT_EQ(g[0][0].first, 0);
    EXPECT_NEAR(g[0][0].second, 2.0f / 3.0f, 1e-6f);
    EXPECT_EQ(g[0][1].first, 1);
    EXPECT_NEAR(g[0][1].second, 1.0f / 3.0f, 1e-6f);
    // Enlarging: each target cell takes the overlap-weighted mean of its one or two source cells.
    const VwFeld zwei(2, 1, 1, {0.0f, 90.0f});
    // Each target cell is 2/3 of a source cell wide; the middle one straddles the boundary evenly
    // and gives (0 + 90) / 2 = 45.
    const VwFeld drei = VwCV::flaeche(zwei, 3, 1);
    EXPECT_NEAR(drei.d[0], 0.0f, 1e-5f);
    EXPECT_NEAR(drei.d[1], 45.0f, 1e-4f);
    EXPECT_NEAR(drei.d[2], 90.0f, 1e-4f);
}

TEST(VwCV, RemapWieOpenCV) {
    const VwFeld quelle = glattesFeld(19, 13, 2);
    // Positions on OpenCV's 1/32 grid, some outside on every side.
    VwFeld mx(25, 17, 1), my(25, 17, 1);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 25; ++x) {
            // OpenCV's linear remap keeps fractions in steps of 1/32. Positions off that grid
            // would be interpolated with slightly different weights and the tight bound would
            // fail.
            mx.at(x, y) = std::round((x * 0.93f - 3.1f + 0.4f * std::sin(0.3f * y)) * 32.0f) / 32.0f;
            my.at(x, y) = std::round((y * 1.07f - 2.3f + 0.3f * std::cos(0.2f * x)) * 32.0f) / 32.0f;
        }
    // Mode 2 pairs with BORDER_REFLECT, which repeats the edge pixel, unlike the
    // BORDER_REFLECT_101 used for the blur.
    const std::pair<int, int> modi[3] = {{0, cv::BORDER_CONSTANT}, {1, cv::BORDER_REPLICATE}, {2, cv::BORDER_REFLECT}};
    for (const auto& [rand, ocvRand] : modi) {
        cv::Mat ocv;
        cv::remap(vwCVTestAlsMat(quelle), ocv, vwCVTestAlsMat(mx), vwCVTestAlsMat(my), cv::INTER_LINEAR, ocvRand, cv::Scalar::all(0));
        EXPECT_LT(groessteAbweichung(VwCV::remap(quelle, mx, my, rand), ocv), 2e-3f) << "rand " << rand;
        // Nearest: positions away from the half-way points round alike.
        VwFeld nx = mx.map([](float v) { return std::floor(v) + 0.3f; });
        VwFeld ny = my.map([](float v) { return std::floor(v) + 0.7f; });
        cv::remap(vwCVTestAlsMat(quelle), ocv, vwCVTestAlsMat(nx), vwCVTestAlsMat(ny), cv::INTER_NEAREST, ocvRand, cv::Scalar::all(0));
        // Nearest sampling copies values without arithmetic, so the difference must be exactly
        // zero.
        EXPECT_EQ(groessteAbweichung(VwCV::remap(quelle, nx, ny, rand, true), ocv), 0.0f) << "rand " << rand;
    }
}

TEST(VwCV, RemapRaender) {
    const VwFeld quelle(2, 2, 1, {1.0f, 2.0f, 3.0f, 4.0f});
    const VwFeld aussenX(3, 1, 1, {-5.0f, 7.0f, 0.5f});
    const VwFeld aussenY(3, 1, 1, {0.0f, 1.0f, -9.0f});
    EXPECT_EQ(VwCV::remap(quelle, aussenX, aussenY, 0).d, (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(VwCV::remap(quelle, aussenX, aussenY, 0, true).d, (std::vector<float>{0, 0, 0}));
    // Clamping moves the three positions to (0, 0), (1, 1) and (0.5, 0), which read 1, 4 and the
    // mean of 1 and 2.
    EXPECT_EQ(VwCV::remap(quelle, aussenX, aussenY, 1).d, (std::vector<float>{1, 4, 1.5f}));
    // Reflect: position −1 reads 0 and position w reads w − 1; −5 in a side of 2 reads 0.
    const VwFeld rx(3, 1, 1, {-1.0f, 2.0f, -5.0f}), ry(3, 1, 1, {0.0f, 0.0f, 0.0f});
    // The fold repeats until the position lies inside: -5 goes to 4, then -1, then 0.
    EXPECT_EQ(VwCV::remap(quelle, rx, ry, 2, true).d, (std::vector<float>{1, 2, 1}));
    // Half-way positions round away from zero.
    const VwFeld hx(2, 1, 1, {0.5f, -0.5f}), hy(2, 1, 1, {0.0f, 0.0f});
    // 0.5 goes to column 1 and reads 2; -0.5 goes to -1, which is outside and reads 0 in mode 0.
    EXPECT_EQ(VwCV::remap(quelle, hx, hy, 0, true).d, (std::vector<float>{2, 0}));
}

TEST(VwCV, Gradient) {
    const VwFeld f(3, 2, 1, {1.0f, 4.0f, 9.0f, 2.0f, 8.0f, 20.0f});
    // The vertical derivative comes first in the pair. Inner pixels use half the difference of
    // their two neighbours and end pixels the one-sided difference: 1, 4, 9 gives 3, (9 - 1) / 2 =
    // 4 and 5.
    const auto [gy, gx] = VwCV::gradient(f);
    EXPECT_EQ(gx.d, (std::vector<float>{3.0f, 4.0f, 5.0f, 6.0f, 9.0f, 12.0f}));
    EXPECT_EQ(gy.d, (std::vector<float>{1.0f, 4.0f, 11.0f, 1.0f, 4.0f, 11.0f}));
    const auto [eineY, eineX] = VwCV::gradient(VwFeld(1, 3, 1, {1.0f, 5.0f, 6.0f}));
    // A side of length 1 has no neighbour, so its derivative is zero.
    EXPECT_EQ(eineX.d, (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(eineY.d, (std::vector<float>{4.0f, 2.5f, 1.0f}));
}

TEST(VwCV, AbstandWieOpenCV) {
    for (const auto& [b, h, anteil] : {std::tuple{31, 22, 0.9f}, std::tuple{17, 40, 0.98f}, std::tuple{1, 12, 0.7f}}) {
        const std::vector<std::uint8_t> maske = zufallsMaske(b, h, anteil, 21);
        for (bool randNull : {false, true}) {
            cv::Mat m(h, b, CV_8U, const_cast<std::uint8_t*>(maske.data())), ocv;
            if (randNull) {
                cv::Mat gross;
                // OpenCV has no option to treat the outside as zero, so a one-pixel zero frame
                // stands in for it and is cut off again afterwards.
                cv::copyMakeBorder(m, gross, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
                cv::distanceTransform(gross, ocv, cv::DIST_L2, cv::DIST_MASK_PRECISE);
                ocv = ocv(cv::Rect(1, 1, b, h)).clone();
            } else {
                // Without a zero pixel there is no distance to compare; AbstandRandfaelle covers
                // that case.
                if (std::count(maske.begin(), maske.end(), 0) == 0) continue;
                cv::distanceTransform(m, ocv, cv::DIST_L2, cv::DIST_MASK_PRECISE);
            }
            EXPECT_LT(groessteAbweichung(VwCV::abstand(maske, b, h, randNull), ocv), 1e-3f)
                << b << "x" << h << " randNull " << randNull;
        }
    }
}

TEST(VwCV, AbstandRandfaelle) {
    EXPECT_EQ(VwCV::abstand(std::vector<std::uint8_t>(6, 0), 3, 2, false).d, std::vector<float>(6, 0.0f));
    // With no zero anywhere and the outside not counted, every pixel gets the fill value 1e6.
    EXPECT_EQ(VwCV::abstand(std::vector<std::uint8_t>(6, 1), 3, 2, false).d, std::vector<float>(6, 1e6f));
    std::vector<std::uint8_t> eins(35, 255);
    eins[2 * 7 + 5] = 0;
    const VwFeld d = VwCV::abstand(eins, 7, 5, false);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_FLOAT_EQ(d.at(x, y), std::hypot(float(x - 5), float(y - 2)));
    // Here only the outside is zero, so the distance is the step count to the nearest side: 1 at
    // the corner, 3 at the centre (3, 2).
    const VwFeld r = VwCV::abstand(std::vector<std::uint8_t>(35, 1), 7, 5, true);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(r.at(x, y), static_cast<float>(std::min({x + 1, 7 - x, y + 1, 5 - y})));
}

TEST(VwCV, Rahmen) {
    EXPECT_FALSE(VwCV::rahmen(std::vector<std::uint8_t>(12, 0), 4, 3).has_value());
    std::vector<std::uint8_t> m(12, 0);
    m[1 * 4 + 2] = 9;
    EXPECT_EQ(VwCV::rahmen(m, 4, 3), (VwCV::Kasten{2, 1, 1, 1}));
    m[2 * 4 + 0] = 1;
    // The box holds left, top, width and height. Pixels (2, 1) and (0, 2) span columns 0 to 2 and
    // rows 1 to 2, giving 0, 1, 3, 2.
    EXPECT_EQ(VwCV::rahmen(m, 4, 3), (VwCV::Kasten{0, 1, 3, 2}));
}

TEST(VwCV, MorphWieOpenCV) {
    const int b = 23, h = 17;
    const std::vector<std::uint8_t> maske = zufallsMaske(b, h, 0.4f, 4);
    for (int k = 1; k <= 6; ++k)
        for (bool dehnen : {true, false}) {
            std::vector<std::uint8_t> bin(maske.size());
            // OpenCV takes the maximum or minimum of raw bytes, whereas morph returns 0 or 1, so
            // its input is made binary first.
            for (std::size_t i = 0; i < bin.size(); ++i) bin[i] = maske[i] ? 1 : 0;
            cv::Mat m(h, b, CV_8U, bin.data()), ocv;
            // Even sizes have no middle; OpenCV's default anchor is k / 2, so for k = 2 the window
            // covers a pixel and its left and upper neighbours.
            const cv::Mat kern = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(k, k));
            if (dehnen) cv::dilate(m, ocv, kern);
            else cv::erode(m, ocv, kern);
            const std::vector<std::uint8_t> eigen = VwCV::morph(maske, b, h, k, dehnen);
            EXPECT_EQ(eigen, std::vector<std::uint8_t>(ocv.datastart, ocv.dataend)) << "k " << k << " dehnen " << dehnen;
        }
    // Pixels beyond the edge do not erode: a full mask stays full, with 200 normalised to 1.
    EXPECT_EQ(VwCV::morph(std::vector<std::uint8_t>(20, 200), 5, 4, 3, false), std::vector<std::uint8_t>(20, 1));
    EXPECT_EQ(VwCV::morph({0, 7, 255, 0}, 2, 2, 1, true), (std::vector<std::uint8_t>{0, 1, 1, 0}));
}
