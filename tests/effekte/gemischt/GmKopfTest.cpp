// The mixed family's kernel head against OpenCV on the same 8-bit input:
// border reflection, fixed-point grey, 8-bit HSV both ways, sub-pixel
// remapping, linear and area resizing, and Sobel.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "GemischtHilfen.h"
#include "GmeBeben.h"

using gemischt_test::KopfLabor;
using gemischt_test::alsMat;

namespace {

// With 48 x 32 the 12 x 8 area case shrinks by exactly 4 both ways, and its 4 x 4 mean check is
// written for that. The 20 x 14 case gives the fractional factors 2.4 and about 2.29.
constexpr int kB = 48;
constexpr int kH = 32;

// The laboratory returns four floats a pixel, row by row, in the order of the vec4 from pruefung.
// `breite` must be the output width of the laboratory, not that of the input picture: wert(w, 48,
// 2, 1, 3) reads index (48 + 2) * 4 + 3 = 203. Nothing checks the range, so the tests first assert
// that the result is not empty.
float wert(const std::vector<float>& w, int breite, int x, int y, int k) {
    return w[(static_cast<size_t>(y) * breite + x) * 4 + k];
}

// The Part's 8-bit RGB-to-HSV in plain C++ (round half away from zero).
cv::Vec3i rgbHsv8(int r, int g, int b) {
    // Hue comes out as 0..179 (two degrees a step), saturation and value as 0..255. Pure blue: v =
    // d = 255, h = 0 - 0 + 4 * 255 = 1020, and 30 * 1020 / 255 = 120.
    const int v = std::max(r, std::max(g, b));
    const int d = v - std::min(r, std::min(g, b));
    // Black has v = 0 and would divide by zero, so its saturation is set to 0. Greys have d = 0
    // and keep hue 0 for the same reason.
    const int s = v > 0 ? static_cast<int>(std::lround(255.0 * d / v)) : 0;
    int h = 0;
    if (d != 0) {
        h = v == r ? g - b : (v == g ? b - r + 2 * d : r - g + 4 * d);
        h = static_cast<int>(std::lround(30.0 * h / d));
        // Rounding comes before the wrap: a hue of -0.4 becomes 0, whereas adding 180 first would
        // give 179.6 and round to 180, outside the range. Magenta gives -30 and so 150.
        if (h < 0) h += 180;
    }
    return {h, s, v};
}

}  // namespace

TEST(GemischtKopf, SpiegelWieOpenCV) {
    // Each output pixel is one question to the kernels: column 0..40 is the index -20..20, the row
    // is the length 0..6. The input picture is not read by pruefung.
    KopfLabor lab("vec4 pruefung(ivec2 p) { return vec4(gmSpiegel(p.x - 20, p.y), gmSpiegel101(p.x - 20, p.y), 0, 0); }",
                  41, 7);
    const auto w = lab.rechnen(testbild::flach(41, 7, 0, 0, 0));
    ASSERT_FALSE(w.empty());
    for (int n = 0; n <= 6; ++n)
        for (int i = -20; i <= 20; ++i) {
            // A length of 0 has no valid index OpenCV could return, so 0 is expected by hand for
            // the lengths 0 and 1. Far indices reflect several times: -20 at length 3 ends at 1
            // with the edge pixel repeated, and at 0 without.
            const int soll = n <= 1 ? 0 : cv::borderInterpolate(i, n, cv::BORDER_REFLECT);
            const int soll101 = n <= 1 ? 0 : cv::borderInterpolate(i, n, cv::BORDER_REFLECT_101);
            EXPECT_EQ(wert(w, 41, i + 20, n, 0), soll) << "i " << i << " n " << n;
            EXPECT_EQ(wert(w, 41, i + 20, n, 1), soll101) << "i " << i << " n " << n;
        }
    // Worked examples.
    EXPECT_EQ(wert(w, 41, -1 + 20, 5, 0), 0);
    EXPECT_EQ(wert(w, 41, 5 + 20, 5, 0), 4);
    // gmSpiegel101 does not repeat the edge pixel, so one step outside lands one pixel further in
    // than with gmSpiegel: 1 instead of 0 on the left, 3 instead of 4 on the right.
    EXPECT_EQ(wert(w, 41, -1 + 20, 5, 1), 1);
    EXPECT_EQ(wert(w, 41, 5 + 20, 5, 1), 3);
}

// Two yardsticks: the kernels must equal the integer formulas of this file exactly, while OpenCV's
// tables may differ from them by one level. A change of rounding in a kernel therefore fails at
// the exact comparison first.
TEST(GemischtKopf, GrauUndHsvWieOpenCV) {
    KopfLabor lab(
        "vec4 pruefung(ivec2 p) {\n"
        "    vec4 c = texelFetch(eingang, p, 0);\n"
        "    ivec3 hsv = gmRgbHsv8(ivec3(rundeWeg(255.0 * c.rgb)));\n"
        "    return vec4(float(gmGrau8(c.rgb)), vec3(hsv));\n"
        "}",
        kB, kH);
    BGRABild ein = testbild::rauschen(kB, kH, 7);
    // Edge cases in the first row: white, red, blue, black, grey.
    const int faelle[][3] = {{255, 255, 255}, {255, 0, 0}, {0, 0, 255}, {0, 0, 0}, {128, 128, 128}};
    // The table lists red, green, blue, but the picture stores blue first, so the first number
    // goes to p[2].
    for (int i = 0; i < 5; ++i) {
        uint8_t* p = ein.pixel(i, 0);
        p[2] = static_cast<uint8_t>(faelle[i][0]);
        p[1] = static_cast<uint8_t>(faelle[i][1]);
        p[0] = static_cast<uint8_t>(faelle[i][2]);
    }
    const auto w = lab.rechnen(ein);
    ASSERT_FALSE(w.empty());
    cv::Mat bgr;
    cv::Mat grau;
    cv::Mat hsv;
    cv::cvtColor(alsMat(ein), bgr, cv::COLOR_BGRA2BGR);
    cv::cvtColor(bgr, grau, cv::COLOR_BGR2GRAY);
    cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV);
    int hsvAbweichend = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kB; ++x) {
            const uint8_t* p = ein.pixel(x, y);
            // The fixed-point grey with 14-bit weights; OpenCV 4.6 weighs with
            // 15 bits and differs by one level on a few colours.
            ASSERT_EQ(wert(w, kB, x, y, 0), (p[2] * 4899 + p[1] * 9617 + p[0] * 1868 + 8192) >> 14) << x << "," << y;
            EXPECT_LE(std::abs(wert(w, kB, x, y, 0) - grau.at<uint8_t>(y, x)), 1) << x << "," << y;
            const cv::Vec3i soll = rgbHsv8(p[2], p[1], p[0]);
            const cv::Vec3b cvh = hsv.at<cv::Vec3b>(y, x);
            for (int k = 0; k < 3; ++k) {
                ASSERT_EQ(wert(w, kB, x, y, k + 1), soll[k]) << x << "," << y << " channel " << k;
                int d = std::abs(soll[k] - cvh[k]);
                // Hue is a circle of 180 steps: 179 against 0 is a difference of 1, not 179.
                if (k == 0) d = std::min(d, 180 - d);
                EXPECT_LE(d, 1) << x << "," << y << " channel " << k;
                // Counts single channels, not pixels. The limit below is 4608 / 20 = 230 of them,
                // about 5 %.
                hsvAbweichend += d != 0;
            }
        }
    // OpenCV's fixed-point tables round a few halves the other way.
    EXPECT_LT(hsvAbweichend, kB * kH * 3 / 20);
    // The three weights add up to 16384 = 2^14, so white stays exactly 255. Red gives (255 * 4899
    // + 8192) >> 14 = 76.
    EXPECT_EQ(wert(w, kB, 0, 0, 0), 255);
    EXPECT_EQ(wert(w, kB, 1, 0, 0), 76);
    EXPECT_EQ(cv::Vec3f(wert(w, kB, 1, 0, 1), wert(w, kB, 1, 0, 2), wert(w, kB, 1, 0, 3)), cv::Vec3f(0, 255, 255));
    EXPECT_EQ(cv::Vec3f(wert(w, kB, 2, 0, 1), wert(w, kB, 2, 0, 2), wert(w, kB, 2, 0, 3)), cv::Vec3f(120, 255, 255));
    EXPECT_EQ(cv::Vec3f(wert(w, kB, 3, 0, 1), wert(w, kB, 3, 0, 2), wert(w, kB, 3, 0, 3)), cv::Vec3f(0, 0, 0));
}

TEST(GemischtKopf, HsvZurueckWieOpenCVUndWieAufDerCpu) {
    // Column x is the hue 0..179 at full saturation and value in row 0; the
    // other rows take H, S, V from the noise picture.
    KopfLabor lab(
        "vec4 pruefung(ivec2 p) {\n"
        "    ivec3 c = ivec3(rundeWeg(255.0 * texelFetch(eingang, p, 0).rgb));\n"
        "    ivec3 hsv = p.y == 0 ? ivec3(p.x, 255, 255) : ivec3(c.r % 180, c.g, c.b);\n"
        "    return vec4(vec3(gmHsv8Rgb(hsv)), 0.0);\n"
        "}",
        180, 24);
    const BGRABild ein = testbild::rauschen(180, 24, 11);
    const auto w = lab.rechnen(ein);
    ASSERT_FALSE(w.empty());
    cv::Mat hsv(24, 180, CV_8UC3);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 180; ++x) {
            const uint8_t* p = ein.pixel(x, y);
            // The same choice as in the kernel text above, where c.r is p[2]. The remainder keeps
            // the hue within 0..179: a red byte of 200 becomes hue 20. If one side changes, the
            // other has to follow.
            hsv.at<cv::Vec3b>(y, x) = y == 0 ? cv::Vec3b(static_cast<uint8_t>(x), 255, 255)
                                             : cv::Vec3b(static_cast<uint8_t>(p[2] % 180), p[1], p[0]);
        }
    cv::Mat rgb;
    cv::cvtColor(hsv, rgb, cv::COLOR_HSV2RGB);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 180; ++x) {
            const cv::Vec3b h = hsv.at<cv::Vec3b>(y, x);
            const auto cpu = GmeBeben::hsv8Rgb(h[0], h[1], h[2]);
            for (int k = 0; k < 3; ++k) {
                // Kernel and CPU version must agree exactly, and only the CPU version is measured
                // against OpenCV, with one level of room. The kernel is thereby held to the same
                // tolerance.
                ASSERT_EQ(wert(w, 180, x, y, k), cpu[static_cast<size_t>(k)]) << x << "," << y;
                EXPECT_LE(std::abs(cpu[static_cast<size_t>(k)] - rgb.at<cv::Vec3b>(y, x)[k]), 1) << x << "," << y;
            }
        }
    // (120, 255, 255) is pure blue.
    EXPECT_EQ(GmeBeben::hsv8Rgb(120, 255, 255), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(cv::Vec3f(wert(w, 180, 120, 0, 0), wert(w, 180, 120, 0, 1), wert(w, 180, 120, 0, 2)),
              cv::Vec3f(0, 0, 255));
}

TEST(GemischtKopf, RemapWieOpenCV) {
    // Positions on the 1/32 grid, exact in any float arithmetic (OpenCV rounds
    // halves of the grid to even, the kernels away from zero), many outside
    // the picture (reflected borders).
    const char* lage = "vec2 lage(ivec2 p) { return vec2(float(p.x) * 0.625 - 3.0 + 0.03125 * float(p.y % 7),"
                       " float(p.y) * 0.8125 - 2.5); }\n";
    // Rows 0 to 29 sample at lage() and are compared with cv::remap. Rows 30 and 31 are left out
    // of the map and have expected values known by hand.
    KopfLabor lab(std::string(lage) +
                      "vec4 pruefung(ivec2 p) {\n"
                      "    vec2 q = p.y < 30 ? lage(p) : (p.y == 30 ? vec2(p.x, 0) : vec2(-0.5, p.x % 3));\n"
                      "    return rundeWeg(255.0 * gmRemap(eingang, q));\n"
                      "}",
                  kB, 32);
    const BGRABild ein = testbild::rauschen(kB, 32, 3);
    const auto w = lab.rechnen(ein);
    ASSERT_FALSE(w.empty());
    // The map repeats the formula of lage() in C++, and both must stay the same. The factors are
    // whole multiples of 1/32 (0.625 = 20/32, 0.8125 = 26/32), so no position falls between two
    // grid steps.
    cv::Mat karte(30, kB, CV_32FC2);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < kB; ++x)
            karte.at<cv::Vec2f>(y, x) = {x * 0.625f - 3.0f + 0.03125f * (y % 7), y * 0.8125f - 2.5f};
    cv::Mat soll;
    cv::remap(alsMat(ein), soll, karte, cv::noArray(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
    int groesste = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < kB; ++x)
            for (int k = 0; k < 3; ++k)
            {
                // The result holds red, green, blue and the OpenCV picture blue, green, red, hence
                // 2 - k on one side. Alpha is not compared.
                const int d = static_cast<int>(std::abs(wert(w, kB, x, y, 2 - k) - soll.at<cv::Vec4b>(y, x)[k]));
                groesste = std::max(groesste, d);
            }
    EXPECT_LE(groesste, 1);
    // Row 30: whole-number positions give the pixel exactly. Row 31: x = -0.5
    // mixes pixel 0 with its reflection, pixel 0 again.
    for (int x = 0; x < kB; ++x)
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(wert(w, kB, x, 30, k), ein.pixel(x, 0)[2 - k]) << x;
            EXPECT_EQ(wert(w, kB, x, 31, k), ein.pixel(0, x % 3)[2 - k]) << x;
        }
}

TEST(GemischtKopf, LinearUndFlaecheWieOpenCV) {
    const BGRABild ein = testbild::rauschen(kB, kH, 5);
    struct Fall {
        int breite;
        int hoehe;
        int interpolation;
        int grenze;  // levels of difference to OpenCV
    };
    // Upscaling linear; area reduction by whole and by fractional factors.
    // OpenCV's fixed-point weights and its rounding of halves to even leave
    // one level of difference.
    const Fall faelle[] = {{120, 80, cv::INTER_LINEAR, 1}, {12, 8, cv::INTER_AREA, 1}, {20, 14, cv::INTER_AREA, 1}};
    for (const Fall& f : faelle) {
        const bool linear = f.interpolation == cv::INTER_LINEAR;
        // gmLinear is scaled to 0..255 and rounded here, but gmFlaeche is compared as it comes, so
        // it has to return whole levels on the 8-bit scale itself.
        KopfLabor lab(linear ? "vec4 pruefung(ivec2 p) { return rundeWeg(255.0 * gmLinear(eingang, vec2(p), u.extra.xy)); }"
                             : "vec4 pruefung(ivec2 p) { return gmFlaeche(eingang, p, u.extra.xy); }",
                      f.breite, f.hoehe);
        // Source pixels per output pixel, read by the kernels as u.extra.xy: 48 / 120 = 0.4 when
        // enlarging, 48 / 12 = 4 when reducing.
        const auto w = lab.rechnen(ein, Vier{static_cast<float>(kB) / static_cast<float>(f.breite),
                                             static_cast<float>(kH) / static_cast<float>(f.hoehe), 0.0f, 0.0f});
        ASSERT_FALSE(w.empty());
        cv::Mat soll;
        cv::resize(alsMat(ein), soll, cv::Size(f.breite, f.hoehe), 0, 0, f.interpolation);
        int groesste = 0;
        for (int y = 0; y < f.hoehe; ++y)
            for (int x = 0; x < f.breite; ++x)
                for (int k = 0; k < 3; ++k)
                    groesste = std::max(groesste, static_cast<int>(std::abs(wert(w, f.breite, x, y, 2 - k) -
                                                                            soll.at<cv::Vec4b>(y, x)[k])));
        EXPECT_LE(groesste, f.grenze) << f.breite << "x" << f.hoehe;
        if (f.breite != 12) continue;
        // A whole factor: the mean of 4 x 4 pixels, halves rounded away from zero.
        for (int y = 0; y < f.hoehe; ++y)
            for (int x = 0; x < f.breite; ++x)
                for (int k = 0; k < 3; ++k) {
                    int summe = 0;
                    for (int j = 0; j < 4; ++j)
                        for (int i = 0; i < 4; ++i) summe += ein.pixel(4 * x + i, 4 * y + j)[k];
                    // Adding half the divisor rounds halves up, which for sums that are never
                    // negative is away from zero: a sum of 24 is a mean of 1.5 and gives (24 + 8)
                    // / 16 = 2.
                    ASSERT_EQ(wert(w, f.breite, x, y, 2 - k), (summe + 8) / 16) << x << "," << y;
                }
    }
}

TEST(GemischtKopf, SobelWieOpenCV) {
    // One run yields both variants: x and y hold the gradient without a cap, z and w the one with
    // values capped at 100, already brought back to the 8-bit scale.
    KopfLabor lab("vec4 pruefung(ivec2 p) { return vec4(gmSobel(eingang, p, gmOhneDeckel), "
                  "gmSobel(eingang, p, 100.0 / 255.0) * 255.0); }",
                  kB, kH);
    const BGRABild ein = testbild::rauschen(kB, kH, 9);
    const auto w = lab.rechnen(ein);
    ASSERT_FALSE(w.empty());
    cv::Mat rot(kH, kB, CV_32F);
    cv::Mat gedeckelt(kH, kB, CV_32F);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kB; ++x) {
            rot.at<float>(y, x) = ein.pixel(x, y)[2];
            // The cap applies to the pixels before the derivative, not to the gradient: 90 beside
            // 200 counts as 90 beside 100.
            gedeckelt.at<float>(y, x) = std::min<float>(ein.pixel(x, y)[2], 100.0f);
        }
    cv::Mat gx, gy, dx, dy;
    // With this reflection the left and right neighbours of an edge column are the same pixel, so
    // gx is 0 there, and likewise gy in the first and last row. A repeated edge pixel would give
    // other values.
    cv::Sobel(rot, gx, CV_32F, 1, 0, 3, 1, 0, cv::BORDER_REFLECT_101);
    cv::Sobel(rot, gy, CV_32F, 0, 1, 3, 1, 0, cv::BORDER_REFLECT_101);
    cv::Sobel(gedeckelt, dx, CV_32F, 1, 0, 3, 1, 0, cv::BORDER_REFLECT_101);
    cv::Sobel(gedeckelt, dy, CV_32F, 0, 1, 3, 1, 0, cv::BORDER_REFLECT_101);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kB; ++x) {
            // The kernel sees v / 255: compare on the 8-bit scale.
            ASSERT_NEAR(wert(w, kB, x, y, 0) * 255.0f, gx.at<float>(y, x), 1e-3) << x << "," << y;
            ASSERT_NEAR(wert(w, kB, x, y, 1) * 255.0f, gy.at<float>(y, x), 1e-3) << x << "," << y;
            ASSERT_NEAR(wert(w, kB, x, y, 2), dx.at<float>(y, x), 1e-3) << x << "," << y;
            ASSERT_NEAR(wert(w, kB, x, y, 3), dy.at<float>(y, x), 1e-3) << x << "," << y;
        }
}
