// Edge detection: integer-exact against its CPU model, and equal to
// OpenCV's Canny where every edge chain lies within the hysteresis reach.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "GpuTestHilfen.h"
#include "KantenReferenz.h"
#include "NativKanten.h"

namespace {

Effektliste kantenTestKanten() {
    Effektliste l;
    effektAnmelden<NativKanten>(l);
    return l;
}

std::vector<uint8_t> kanal(const BGRABild& b) {
    std::vector<uint8_t> k(static_cast<size_t>(b.breite) * b.hoehe);
    for (size_t i = 0; i < k.size(); ++i) k[i] = b.daten[i * 4 + 1];
    return k;
}

std::vector<uint8_t> opencv(const BGRABild& b) {
    const std::vector<int> g = kantenreferenz::grau(b);
    cv::Mat grau(b.hoehe, b.breite, CV_8UC1);
    for (int i = 0; i < b.breite * b.hoehe; ++i) grau.data[i] = static_cast<uint8_t>(g[i]);
    cv::Mat aus;
    cv::Canny(grau, aus, 100, 200, 3, false);
    return std::vector<uint8_t>(aus.data, aus.data + aus.total());
}

struct KantenTest : ::testing::Test {
    Pruefstand p{kantenTestKanten()};
};

TEST_F(KantenTest, FlachGibtSchwarz) {
    const BGRABild aus = p.rendern(testbild::flach(40, 30, 90, 180, 30), {"Kantenerkennung"}, 0.0);
    EXPECT_EQ(aus, testbild::flach(40, 30, 0, 0, 0));
}

TEST_F(KantenTest, SenkrechteStufeGibtEineLinieLinks) {
    const BGRABild stufe = testbild::grau(32, 24, [](int x, int) { return x < 16 ? 0 : 255; });
    const std::vector<uint8_t> k = kanal(p.rendern(stufe, {"Kantenerkennung"}, 0.0));
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) EXPECT_EQ(k[y * 32 + x], x == 15 ? 255 : 0) << x << "," << y;
    EXPECT_EQ(k, opencv(stufe));
}

TEST_F(KantenTest, GleichOpenCVAufStufenUndRampen) {
    const int w = 64, h = 48;
    const std::vector<BGRABild> bilder = {
        // a disc on a dark ground
        testbild::grau(w, h, [](int x, int y) { return (x - 30) * (x - 30) + (y - 22) * (y - 22) < 225 ? 220 : 30; }),
        // soft ramps: weak edges (magnitude 101...200) joined to a strong step
        testbild::grau(w, h, [](int x, int y) { return (x < 20 ? 60 : 100) + (y > 30 ? 40 : 0) + (x > 44 ? 150 : 0); }),
        // a ramp across the picture and a rectangle of two contrasts
        testbild::grau(w, h, [](int x, int y) {
            int v = x * 3;
            if (x > 10 && x < 40 && y > 8 && y < 30) v += (y < 20 ? 120 : 35);
            return v;
        }),
        // a colour step: grey by the fixed-point weights
        testbild::flach(w, h, 200, 30, 10),
    };
    for (size_t i = 0; i < bilder.size(); ++i) {
        BGRABild b = bilder[i];
        if (i == 3)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w / 2; ++x) b.pixel(x, y)[1] = 230;
        const std::vector<uint8_t> gpu = kanal(p.rendern(b, {"Kantenerkennung"}, 0.1 * i));
        EXPECT_EQ(gpu, kantenreferenz::kanten(b)) << "picture " << i;
        EXPECT_EQ(gpu, opencv(b)) << "picture " << i;
        EXPECT_GT(std::count(gpu.begin(), gpu.end(), 255), 10) << "picture " << i;
    }
}

TEST_F(KantenTest, RauschenGenauWieDasKachelmodell) {
    // Long chains across tiles: here the tile-local hysteresis may differ
    // from OpenCV, but never from its own model.
    for (uint32_t saat : {1u, 2u}) {
        BGRABild b = testbild::rauschen(70, 45, saat);
        const std::vector<uint8_t> gpu = kanal(p.rendern(b, {"Kantenerkennung"}, 0.1 * saat));
        EXPECT_EQ(gpu, kantenreferenz::kanten(b)) << saat;
        EXPECT_EQ(kanal(p.rendern(b, {"Kantenerkennung"}, 0.1 * saat + 0.05)), gpu);  // deterministic
    }
}

TEST_F(KantenTest, NeueGroesseMachtAlleTexturenNeu) {
    const BGRABild a = testbild::rauschen(40, 30, 9);
    p.rendern(a, {"Kantenerkennung"}, 0.0);
    const BGRABild b = testbild::rauschen(40, 20, 10);
    const BGRABild aus = p.rendern(b, {"Kantenerkennung"}, 0.1);
    ASSERT_EQ(aus.hoehe, 20);
    EXPECT_EQ(kanal(aus), kantenreferenz::kanten(b));
}

}  // namespace
