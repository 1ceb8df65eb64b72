// The family's random source, record passes and kernel block.

#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "GRZufall.h"
#include "GlitchHilfen.h"
#include "GrZeichner.h"

using glitch_test::KopfLabor;

// The first two outputs for seed 0 are SplitMix64's known values. The state itself is a plain
// counter: after n steps it is the seed plus n times the odd constant, modulo 2^64, and the mixing
// never feeds back into it. The step counting in the next test rests on this.
TEST(GRZufall, IstSplitMix64) {
    GRZufall z(0);
    EXPECT_EQ(z.naechster(), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(z.naechster(), 0x6E789E6AA1B965F4ull);
    EXPECT_EQ(z.zustand, 2 * 0x9E3779B97F4A7C15ull);
    // Two generators with one seed let gleich and naechster see the same step. The upper 53 bits
    // times 2^-53 fit a double exactly, so the comparison needs no tolerance, and the result stays
    // below 1.
    GRZufall a(7), b(7);
    EXPECT_EQ(a.gleich(), static_cast<double>(b.naechster() >> 11) * 0x1.0p-53);
    EXPECT_NE(GRZufall().zustand, 0u);
}

// Pins how many steps each draw costs. One step more or less would shift every later draw from the
// same generator, so effects with a fixed seed would change. An empty range, (5, 5) or (7, 3),
// returns its lower bound without a step, while (0, 1) has a single possible value and still costs
// one. spanne takes one step for an extent of 0 and two in the other cases.
TEST(GRZufall, ZahlDerSchritte) {
    const uint64_t start = 99;
    const uint64_t schritt = 0x9E3779B97F4A7C15ull;
    struct Fall {
        const char* was;
        std::function<void(GRZufall&)> tun;
        uint64_t schritte;
    };
    const Fall faelle[] = {
        {"integers(5,5)", [](GRZufall& z) { EXPECT_EQ(z.integers(5, 5), 5); }, 0},
        {"integers(7,3)", [](GRZufall& z) { EXPECT_EQ(z.integers(7, 3), 7); }, 0},
        {"integers(0,1)", [](GRZufall& z) { EXPECT_EQ(z.integers(0, 1), 0); }, 1},
        {"randInt(-4,9)", [](GRZufall& z) { const auto v = z.randInt(-4, 9); EXPECT_TRUE(v >= -4 && v < 9); }, 1},
        {"normal", [](GRZufall& z) { z.normal(0.0, 1.0); }, 2},
        {"spanne(0)", [](GRZufall& z) { const auto s = z.spanne(0, 1, 10); EXPECT_EQ(s.start, 0); EXPECT_EQ(s.laenge, 1); }, 1},
        {"spanne(10,10,10)", [](GRZufall& z) { EXPECT_EQ(z.spanne(10, 10, 10).start, 0); }, 2},
        {"spanne(10,1,3)", [](GRZufall& z) { z.spanne(10, 1, 3); }, 2},
    };
    for (const Fall& f : faelle) {
        GRZufall z(start);
        f.tun(z);
        // The state grows linearly, so comparing it with start plus the steps counts them exactly;
        // uint64_t wraps on both sides alike.
        EXPECT_EQ(z.zustand, start + f.schritte * schritt) << f.was;
    }
}

TEST(GRZufall, WerteUndGrenzen) {
    GRZufall ref(42), z(42);
    const uint64_t roh = ref.naechster();
    // The upper bound is exclusive and the range is reached by a modulo: 1000 - (-3) = 1003, so
    // the results run from -3 to 999.
    EXPECT_EQ(z.integers(-3, 1000), -3 + static_cast<int64_t>(roh % 1003));
    // Box-Muller from the two uniform reals.
    GRZufall r2(5), z2(5);
    // The order matters: the first real goes into the logarithm and the second into the angle.
    // Swapping them would give another value from the same two steps.
    const double u1 = r2.gleich(), u2 = r2.gleich();
    EXPECT_DOUBLE_EQ(z2.normal(2.0, 3.0), 2.0 + 3.0 * std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2));
    for (uint64_t s = 1; s < 200; ++s) {
        GRZufall g(s);
        // Up to 10 is asked for in both directions, but the frame is only 4 high, so the height
        // must be cut to 4 and the position chosen so that the box still ends inside the frame.
        const auto b = g.box(10, 4, 1, 10);
        EXPECT_LE(b.h, 4);
        EXPECT_GE(b.b, 1);
        EXPECT_LE(b.x + b.b, 10);
        EXPECT_LE(b.y + b.h, 4);
        const double u = g.gleich();
        EXPECT_TRUE(u >= 0.0 && u < 1.0);
    }
}

// The bytes a record pass binds at index 1, with a kernel that writes record k's x.
TEST(GrZeichner, SaetzeInlineUndImPuffer) {
    // The effect is given this text by address, so it is static and outlives the test bench.
    static const Shadertext text{&shader::glitch::grKopieNah};
    GrZeichner zeichner;
    std::vector<Vier> daten;
    // Starts at a value that none of the cases expects, so a pass that never runs cannot look like
    // a success. The lambdas hold references to this, the records and the drawer, which is why all
    // three are declared before the bench.
    size_t gebunden = 1;
    Effektliste l;
    l.push_back([&] {
        return std::make_unique<Testeffekt>(
            "Saetze", [&](EffektSchritt& s) {
                zeichner.zeichnen(s, "grKopieNah", nullptr, {&s.eingang}, daten);
                gebunden = zeichner.letzteBytes();
            }, &text);
    });
    Pruefstand p{l};
    const BGRABild bild = testbild::verlauf(8, 6);
    struct Fall { size_t saetze; size_t bytes; };
    // A record takes 16 bytes. An empty list still binds 16, as one record does; 256 records make
    // exactly 4096 bytes and 257 make 4112, so the last two cases lie on either side of that size.
    for (const Fall f : {Fall{0, 16}, Fall{1, 16}, Fall{256, 4096}, Fall{257, 4112}}) {
        // The effect reads the list while rendering, so it is refilled before each call. The
        // picture must come back unchanged whatever the number of records.
        daten.assign(f.saetze, Vier{1, 2, 3, 4});
        EXPECT_EQ(p.rendern(bild, {"Saetze"}, 0.1 * static_cast<double>(f.saetze)), bild) << f.saetze;
        EXPECT_EQ(gebunden, f.bytes) << f.saetze;
    }
}

namespace {
// Mirrors an index at the borders without repeating the edge pixel, which gives a period of 2n -
// 2. For n = 5 the period is 8: index -1 becomes 7 and then 8 - 7 = 1, index 5 becomes 3. With n =
// 1 the period would be 0, so the early return also prevents a division by zero.
int spiegelCpu(int i, int n) {
    if (n <= 1) return 0;
    const int p = 2 * n - 2;
    // The remainder in C++ keeps the sign of i, hence the added period and the second remainder.
    i = ((i % p) + p) % p;
    return i < n ? i : p - i;
}
}  // namespace

TEST(GrKopf, SpiegelWieCpu) {
    // Cell (x, y): i = x - 12, n = y + 1.
    KopfLabor lab("vec4 pruefung(ivec2 p) { return vec4(grSpiegel(p.x - 12, p.y + 1), grMod(float(p.x) - 12.0, 5.0),"
                  " grMod(p.x - 12, 5), 0.0); }",
                  25, 7);
    // The kernel computes from the cell position alone, so the picture's content and size do not
    // matter here. The 25 x 7 cells cover i from -12 to 12 and n from 1 to 7.
    const auto w = lab.rechnen(testbild::flach(4, 4, 0, 0, 0));
    ASSERT_FALSE(w.empty());
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 25; ++x) {
            const size_t k = (static_cast<size_t>(y) * 25 + x) * 4;
            EXPECT_EQ(w[k], spiegelCpu(x - 12, y + 1)) << x - 12 << " " << y + 1;
            // Both forms of grMod must return a result that is not negative: -12 % 5 is -2 in C++,
            // the expected value is 3.
            EXPECT_EQ(w[k + 1], ((x - 12) % 5 + 5) % 5);
            EXPECT_EQ(w[k + 2], ((x - 12) % 5 + 5) % 5);
        }
    // Fixed numbers beside the comparison, so that an error shared by the kernel and spiegelCpu
    // would still show.
    EXPECT_EQ(w[(4 * 25 + 11) * 4], 1);  // (-1, 5)
    EXPECT_EQ(w[(4 * 25 + 17) * 4], 3);  // (5, 5)
    EXPECT_EQ(w[(0 * 25 + 15) * 4], 0);  // (3, 1)
}

TEST(GrKopf, GrauUndHsvWieOpenCv) {
    BGRABild bild = testbild::rauschen(32, 24, 11);
    // Corners: white, (1,1,1), black, pure red.
    const uint8_t ecken[4][3] = {{255, 255, 255}, {1, 1, 1}, {0, 0, 0}, {0, 0, 255}};
    const int ex[4] = {0, 31, 0, 31}, ey[4] = {0, 0, 23, 23};
    // Three bytes in the order blue, green, red are copied; the alpha of the noise stays.
    for (int k = 0; k < 4; ++k) std::memcpy(bild.pixel(ex[k], ey[k]), ecken[k], 3);
    KopfLabor lab("vec4 pruefung(ivec2 p) { vec3 c = grLies(eingang, p); return vec4(grHsv(c), grGrau(c)); }", 32, 24);
    const auto w = lab.rechnen(bild);
    ASSERT_FALSE(w.empty());
    cv::Mat bgr, hsv, grau;
    cv::cvtColor(glitch_test::alsMat(bild), bgr, cv::COLOR_BGRA2BGR);
    cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV);
    cv::cvtColor(bgr, grau, cv::COLOR_BGR2GRAY);
    int abweichungHsv = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            const size_t k = (static_cast<size_t>(y) * 32 + x) * 4;
            const uint8_t* c = bild.pixel(x, y);
            // The weights add up to 32768 = 2^15, so a neutral pixel keeps its value exactly, and
            // 16384 is the half that rounds. The kernel must match this formula to the bit, while
            // OpenCV's grey may differ by one.
            const int fest = (9798 * c[2] + 19235 * c[1] + 3735 * c[0] + 16384) >> 15;
            EXPECT_EQ(w[k + 3], fest);
            EXPECT_LE(std::abs(w[k + 3] - grau.at<uint8_t>(y, x)), 1);
            const cv::Vec3b o = hsv.at<cv::Vec3b>(y, x);
            int dh = std::abs(static_cast<int>(w[k]) - o[0]);
            // OpenCV's 8-bit hue is a circle of 180 steps: 179 and 0 are one step apart, not 179.
            dh = std::min(dh, 180 - dh);
            abweichungHsv = std::max({abweichungHsv, dh, std::abs(static_cast<int>(w[k + 1]) - o[1]),
                                      std::abs(static_cast<int>(w[k + 2]) - o[2])});
        }
    EXPECT_LE(abweichungHsv, 1);
    EXPECT_EQ(w[3], 255);              // grey of white
    EXPECT_EQ(w[31 * 4 + 3], 1);       // grey of (1, 1, 1)
    EXPECT_EQ(w[(23 * 32 + 31) * 4], 0);  // hue of red
}

TEST(GrKopf, RgbAusHsvWieOpenCv) {
    // Cell (x, y) holds hue x * 6 % 180, saturation and value from the picture's noise.
    BGRABild bild = testbild::rauschen(30, 16, 3);
    // Green serves as saturation and blue as value, so the reference below fills its pixel from
    // c[1] and c[0]. Columns step the hue by 6 and rows by 1, so every hue from 0 to 179 occurs.
    KopfLabor lab("vec4 pruefung(ivec2 p) { vec3 c = grLies(eingang, p);"
                  " return vec4(grRgb(vec3(float((p.x * 6 + p.y) % 180), c.g, c.b)), 0.0); }",
                  30, 16);
    const auto w = lab.rechnen(bild);
    ASSERT_FALSE(w.empty());
    cv::Mat hsv(16, 30, CV_8UC3), bgr;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 30; ++x) {
            const uint8_t* c = bild.pixel(x, y);
            hsv.at<cv::Vec3b>(y, x) = cv::Vec3b((x * 6 + y) % 180, c[1], c[0]);
        }
    cv::cvtColor(hsv, bgr, cv::COLOR_HSV2BGR);
    int m = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 30; ++x) {
            const size_t k = (static_cast<size_t>(y) * 30 + x) * 4;
            const cv::Vec3b o = bgr.at<cv::Vec3b>(y, x);
            // The kernel returns red first and OpenCV blue first, so the channels are compared
            // crosswise.
            m = std::max({m, std::abs(static_cast<int>(w[k]) - o[2]), std::abs(static_cast<int>(w[k + 1]) - o[1]),
                          std::abs(static_cast<int>(w[k + 2]) - o[0])});
        }
    EXPECT_LE(m, 1);
}

TEST(GrKopf, LesenMitRaendern) {
    const BGRABild bild = testbild::verlauf(6, 5);
    // Cell (x, y) reads (x - 3, y - 3) with the three border rules; red of each.
    KopfLabor lab("vec4 pruefung(ivec2 p) { ivec2 q = p - 3; return vec4(grLies(eingang, q).r,"
                  " grLiesNull(eingang, q).r, grLiesSpiegel(eingang, q).r, grBilinear(eingang, vec2(q) + 0.5, 2).r); }",
                  12, 11);
    // The 12 x 11 cells reach three pixels beyond each side of the 6 x 5 picture, so all four
    // borders and the corners are read.
    const auto w = lab.rechnen(bild);
    ASSERT_FALSE(w.empty());
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 12; ++x) {
            const int qx = x - 3, qy = y - 3;
            const size_t k = (static_cast<size_t>(y) * 12 + x) * 4;
            const auto rot = [&](int a, int b) { return static_cast<float>(bild.pixel(a, b)[2]); };
            EXPECT_EQ(w[k], rot(std::clamp(qx, 0, 5), std::clamp(qy, 0, 4)));
            const bool drin = qx >= 0 && qx < 6 && qy >= 0 && qy < 5;
            EXPECT_EQ(w[k + 1], drin ? rot(qx, qy) : 0.0f);
            EXPECT_EQ(w[k + 2], rot(spiegelCpu(qx, 6), spiegelCpu(qy, 5)));
            // An offset of one half lies midway between four pixels, so each weighs a quarter.
            // Each neighbour is mirrored by itself: at qx = 5 the right one is 6, which becomes 4.
            const float mitte = (rot(spiegelCpu(qx, 6), spiegelCpu(qy, 5)) + rot(spiegelCpu(qx + 1, 6), spiegelCpu(qy, 5)) +
                                 rot(spiegelCpu(qx, 6), spiegelCpu(qy + 1, 5)) +
                                 rot(spiegelCpu(qx + 1, 6), spiegelCpu(qy + 1, 5))) / 4.0f;
            EXPECT_NEAR(w[k + 3], mitte, 1e-3);
        }
}
