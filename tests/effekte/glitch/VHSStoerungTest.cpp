// "VHS Störung": the fixed-point colour space against OpenCV (CPU and GPU),
// band sizes, the per-frame records and their draws, and on the GPU the
// area pass, the ghost's first frame and determinism.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "GpuTestHilfen.h"
#include "KopfLabor.h"
#include "NativVHSStoerung.h"
#include "Zeit.h"
#include "glitch_shader.h"

namespace {
using ST = NativVHSStoerung;
}

TEST(VhsStoerung, FarbraumWieOpenCV) {
    std::vector<cv::Vec3b> farben;
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 5) farben.push_back(cv::Vec3b(uint8_t(r), uint8_t(g), uint8_t(b)));
    cv::Mat rgb(1, int(farben.size()), CV_8UC3, farben.data()), ycc, zurueck;
    cv::cvtColor(rgb, ycc, cv::COLOR_RGB2YCrCb);
    cv::cvtColor(ycc, zurueck, cv::COLOR_YCrCb2RGB);
    for (int i = 0; i < rgb.cols; ++i) {
        const cv::Vec3b c = rgb.at<cv::Vec3b>(0, i), y = ycc.at<cv::Vec3b>(0, i), z = zurueck.at<cv::Vec3b>(0, i);
        EXPECT_EQ(ST::ycc(c[0], c[1], c[2]), (std::array<int, 3>{y[0], y[1], y[2]})) << i;
        EXPECT_EQ(ST::rgb(y[0], y[1], y[2]), (std::array<int, 3>{z[0], z[1], z[2]})) << i;
    }
    // The kernel helpers give the same numbers.
    effekt_test::KopfLabor lab(shader::glitch::grVhsKopf, "grVhsPruefung", R"(
vec4 pruefung(ivec2 p) {
    int i = p.x + 32 * p.y;
    ivec3 c = ivec3(i % 7 * 40, i / 7 % 11 * 25, i * 37 % 256);
    ivec3 y = grVhsYcc(c);
    ivec3 r = grVhsRgb(i % 256, (i * 13) % 256, (i * 29) % 256);
    return vec4(float(y.x + 256 * y.y + 65536 * y.z), float(r.x), float(r.y), float(r.z));
})", 32, 32);
    const auto w = lab.rechnen(testbild::flach(32, 32, 0, 0, 0));
    ASSERT_EQ(w.size(), 32u * 32 * 4);
    for (int i = 0; i < 1024; ++i) {
        const auto y = ST::ycc(i % 7 * 40, i / 7 % 11 * 25, i * 37 % 256);
        EXPECT_EQ(int(w[4 * i]), y[0] + 256 * y[1] + 65536 * y[2]) << i;
        const auto r = ST::rgb(i % 256, (i * 13) % 256, (i * 29) % 256);
        EXPECT_EQ(int(w[4 * i + 1]), r[0]) << i;
        EXPECT_EQ(int(w[4 * i + 2]), r[1]) << i;
        EXPECT_EQ(int(w[4 * i + 3]), r[2]) << i;
    }
}

TEST(VhsStoerung, GroessenUndSignalSaetze) {
    EXPECT_EQ(ST::band(768, 576), (std::pair{384, 288}));
    EXPECT_EQ(ST::band(200, 900), (std::pair{96, 432}));
    EXPECT_EQ(ST::band(40, 30), (std::pair{40, 30}));
    EXPECT_EQ(ST::chroma(384, 288), (std::pair{55, 144}));
    EXPECT_EQ(ST::chroma(3, 1), (std::pair{1, 1}));
    GRZufall g(5), k(5);
    // Frame 1: tracking band from line 7 (2 lines on a low band), head switching (1 mod 17 <= 1).
    auto d = ST::signalSaetze(1, 40, 20, g);
    EXPECT_EQ(d[0], (Vier{40, 20, 1, float(k.naechster() & 0xFFFFFF)}));
    EXPECT_EQ(d[2], (Vier{1, 7, 9, 6}));
    EXPECT_EQ(d[1], (Vier{1, 18, 1, 0}));
    // 384 x 288 at frame 30: band at 210 mod 288, 22 lines; no head switching (30 mod 17 = 13).
    d = ST::signalSaetze(30, 384, 288, g);
    EXPECT_EQ(d[2], (Vier{1, 210, 232, 6}));
    EXPECT_EQ(d[1], (Vier{}));
    d = ST::signalSaetze(35, 384, 288, g);  // 35 mod 17 = 1: head switching, zone of 16 lines, shift 12
    EXPECT_EQ(d[1], (Vier{1, 272, 12, 0}));
    EXPECT_EQ(d[2], (Vier{}));
    // Blur size and ghost.
    EXPECT_EQ(ST::weichSatz(1)[1], 0);
    EXPECT_EQ(ST::weichSatz(2)[1], 1);
    for (long long z = 1; z < 400; ++z) {
        const Vier v = ST::weichSatz(z);
        EXPECT_TRUE(v[0] == 1 || v[0] == 3 || v[0] == 5) << z;
        EXPECT_GE(v[2], 0.8f);
        EXPECT_LE(v[2], 0.9f);
    }
    EXPECT_EQ(ST::weichSatz(1)[0], 3);  // trunc(2 sin 0.03) + 3 = 3
    EXPECT_EQ(ST::weichSatz(100)[0], 3);  // trunc(2 sin 3) = 0
    EXPECT_EQ(ST::weichSatz(157)[0], 3);  // trunc(2 sin 4.71) = -1: 2 with its lowest bit set
    EXPECT_EQ(ST::weichSatz(52)[0], 5);  // trunc(2 sin 1.56) = 1: 4 -> 5
}

TEST(VhsStoerung, StoerSaetzeUeberVieleBilder) {
    GRZufall g(77);
    ST::Zustand z;
    double letzterStoss = -10;
    int stoesse = 0, punkte = 0, linien = 0, streifen = 0, flackern = 0;
    for (int i = 1; i <= 6000; ++i) {
        z.zaehler = i;
        const double jetzt = i / 30.0;
        const auto d = ST::stoerSaetze(z, 384, 288, jetzt, g);
        ASSERT_EQ(d.size(), 34u);
        EXPECT_EQ(d[0][3], i % 2 == 0 ? 1.0f : 0.0f);
        if (i % 2 == 1) {
            EXPECT_EQ(d[1][0], 0);
            EXPECT_EQ(d[1][1], 0);
        }
        EXPECT_LE(std::abs(d[1][0]), 12);
        const int mitte = int(0.4 * 288 + 0.1 * 288 * std::sin(0.02 * i));
        EXPECT_EQ(d[1][2], float(mitte - 7));
        EXPECT_EQ(d[1][3], float(mitte + 7));
        if (d[4][0] >= 0) {
            ++stoesse;
            EXPECT_GT(jetzt - letzterStoss, 1.5);
            letzterStoss = jetzt;
            const int laenge = int(d[4][1] - d[4][0]);
            EXPECT_GE(laenge, 5);
            EXPECT_LE(laenge, 14);
            for (int r = 7; r < 7 + laenge; ++r) EXPECT_LE(std::abs(d[size_t(r)][0]), 15);
            EXPECT_EQ(d[21][0], 0);
        }
        if (d[4][2] > 0) {
            ++punkte;
            EXPECT_GE(d[4][2], 2);
            EXPECT_LE(d[4][2], 9);
            for (int k = 0; k < int(d[4][2]); ++k) {
                EXPECT_LT(d[22 + k][0], 384);
                EXPECT_LT(d[22 + k][1], 288);
                EXPECT_TRUE(d[22 + k][2] == 1 || d[22 + k][2] == 2);
            }
        }
        if (d[2][0] > 0) {
            ++linien;
            EXPECT_LE(d[2][2] - d[2][1], 2);
            if (d[2][0] != 3) {
                EXPECT_EQ(d[2][3], 0);
            }
            EXPECT_GE(d[2][3], -15);
            EXPECT_LE(d[2][3], 14);
        }
        if (d[3][0] > 0) {
            ++streifen;
            for (int k = 0; k < int(d[3][0]); ++k) {
                EXPECT_GE(d[5 + k][2], 10);
                EXPECT_LE(d[5 + k][2], 29);
            }
        }
        for (int k = 0; k < int(d[4][3]); ++k) {
            ++flackern;
            EXPECT_GE(d[32 + k][2], 0.8f);
            EXPECT_LT(d[32 + k][2], 1.2f);
        }
        EXPECT_NEAR(d[3][1], 1.1 + 0.1 * std::sin(0.05 * i), 1e-6);
    }
    EXPECT_NEAR(z.pumpPhase, 6000 * 0.03, 1e-6);
    // Probabilities 0.07 (with the 1.5 s gap), 0.15, 0.015, 0.1 and 0.2 per frame.
    EXPECT_GT(stoesse, 60);
    EXPECT_GT(punkte, 700);
    EXPECT_LT(punkte, 1100);
    EXPECT_GT(linien, 50);
    EXPECT_LT(linien, 140);
    EXPECT_GT(streifen, 480);
    EXPECT_LT(streifen, 740);
    EXPECT_GT(flackern, 1200);
    // A low band starts every burst at line 0; a band one pixel wide puts stripes at column 0.
    for (int i = 0; i < 400; ++i) {
        z.zaehler = i;
        const auto d = ST::stoerSaetze(z, 1, 20, 100.0 + 2.0 * i, g);
        if (d[4][0] >= 0) {
            EXPECT_EQ(d[4][0], 0);
        }
        for (int k = 0; k < int(d[3][0]); ++k) EXPECT_EQ(d[5 + k][0], 0);
    }
}

TEST(VhsStoerung, FlaecheGeistUndGleicheBytes) {
    Pruefstand p{nurEffekte<NativVHSStoerung>()};
    auto* e = effektVon<NativVHSStoerung>(p, "VHS Störung");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kategorie(), "Retro & VHS");
    EXPECT_TRUE(e->optionen().empty());
    Zeit::Ersatz uhr(10.0);
    const BGRABild bild = testbild::rauschen(80, 60, 9);  // band 80 x 60, no resize at the end
    e->rng.zustand = 1234;
    const BGRABild eins = p.rendern(bild, {"VHS Störung"}, 0.0);
    EXPECT_EQ(e->zustand.zaehler, 1);
    // The area pass: each input pixel as YCrCb, averaged (here one pixel per band pixel).
    const BGRABild ycc = e->ycc_.auslesen();
    int m = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            const uint8_t* q = bild.pixel(x, y);
            const auto v = ST::ycc(q[2], q[1], q[0]);
            for (int k = 0; k < 3; ++k) m = std::max(m, std::abs(v[size_t(k)] - ycc.pixel(x, y)[2 - k]));
        }
    EXPECT_LE(m, 1);
    // The first frame copies the tape signal into the ghost.
    EXPECT_EQ(e->letztes_.auslesen(), e->signal_.auslesen());
    // The chroma plane against OpenCV's area resize of the band.
    cv::Mat band(60, 80, CV_8UC4, const_cast<uint8_t*>(ycc.pixel(0, 0))), klein;
    cv::resize(band, klein, cv::Size(11, 30), 0, 0, cv::INTER_AREA);
    const BGRABild chroma = e->chroma_.auslesen();
    m = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 11; ++x)
            for (int k = 0; k < 3; ++k) m = std::max(m, std::abs(int(klein.at<cv::Vec4b>(y, x)[k]) - chroma.pixel(x, y)[k]));
    EXPECT_LE(m, 1);
    // Equal generator state, counter and clock: identical bytes.
    const BGRABild zwei = p.rendern(bild, {"VHS Störung"}, 0.04);
    EXPECT_EQ(e->zustand.zaehler, 2);
    e->zustand = ST::Zustand{};
    e->rng.zustand = 1234;
    EXPECT_EQ(p.rendern(bild, {"VHS Störung"}, 0.08), eins);
    EXPECT_EQ(p.rendern(bild, {"VHS Störung"}, 0.12), zwei);
    // A new size remakes the textures and starts counting again.
    p.rendern(testbild::verlauf(400, 300), {"VHS Störung"}, 0.16);
    EXPECT_EQ(e->zustand.zaehler, 1);
    EXPECT_EQ(e->nach_.breite(), 384);
    EXPECT_EQ(e->nach_.hoehe(), 288);
    EXPECT_FALSE(p.nativ.fehler().has_value()) << *p.nativ.fehler();
}

TEST(VhsStoerung, BlurSchreibtBildUndGeist) {
    // A band of the frame's size: the blur writes the frame itself and its
    // own texture (on even frames the ghost kept for later) with the same bytes.
    Pruefstand p{nurEffekte<NativVHSStoerung>()};
    auto* e = effektVon<NativVHSStoerung>(p, "VHS Störung");
    ASSERT_NE(e, nullptr);
    Zeit::Ersatz uhr(10.0);
    e->rng.zustand = 77;
    const BGRABild bild = testbild::szene(64, 48);
    for (int i = 1; i <= 4; ++i) {
        const BGRABild aus = p.rendern(bild, {"VHS Störung"}, i / 30.0);
        ASSERT_EQ(e->zustand.zaehler, i);
        EXPECT_EQ(aus, (i % 2 == 0 ? e->letztes_ : e->nach_).auslesen()) << i;
    }
    EXPECT_FALSE(p.nativ.fehler().has_value()) << *p.nativ.fehler();
}
