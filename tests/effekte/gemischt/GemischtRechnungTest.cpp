// The mixed family's CPU side without GL: the stored tables, the code rain,
// the sound quake's decisions (onsets, shards, flash, quake map, ring),
// the schedules and the grid sizes.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include <opencv2/imgproc.hpp>

#include "Gemischt.h"
#include "GmZufall.h"
#include "GmeBeben.h"
#include "GmmRegen.h"
#include "NativBioWucherung.h"
#include "NativKaleidoskopTunnel.h"
#include "NativZeitwelle.h"

// Checks the family's CPU calculations against fixed numbers, against rules that must hold over
// many frames, and against OpenCV for the colour map and the quake matrix. The stateful parts
// advance one frame per call of schritt, drawing from the GmZufall handed in. Tests therefore copy
// the old state before a step and compare it with the new state or the records afterwards. Size
// calculations need no such state and are compared with exact results.
TEST(GemischtTabellen, FarbtabelleIstTwilightShifted) {
    const uint8_t* t = NativGemischt::twilightShifted();
    // Three entries of the published map.
    EXPECT_EQ((std::array<int, 3>{t[0], t[1], t[2]}), (std::array<int, 3>{48, 20, 55}));
    // The table holds 256 triples in R, G, B order: byte 384 is 3 * 128, the middle entry, and 765
    // is 3 * 255, the last one.
    EXPECT_EQ((std::array<int, 3>{t[384], t[385], t[386]}), (std::array<int, 3>{226, 217, 226}));
    EXPECT_EQ((std::array<int, 3>{t[765], t[766], t[767]}), (std::array<int, 3>{47, 20, 54}));
    // OpenCV ships the same map.
    cv::Mat stufen(1, 256, CV_8U);
    for (int i = 0; i < 256; ++i) stufen.at<uint8_t>(0, i) = static_cast<uint8_t>(i);
    cv::Mat farben;
    cv::applyColorMap(stufen, farben, cv::COLORMAP_TWILIGHT_SHIFTED);
    for (int i = 0; i < 256; ++i) {
        const cv::Vec3b bgr = farben.at<cv::Vec3b>(0, i);
        // OpenCV returns B, G, R, so the channels are compared in reverse.
        EXPECT_EQ(t[3 * i], bgr[2]) << i;
        EXPECT_EQ(t[3 * i + 1], bgr[1]) << i;
        EXPECT_EQ(t[3 * i + 2], bgr[0]) << i;
    }
}

TEST(GemischtTabellen, GlyphenatlasMitGespiegeltenBuchstaben) {
    const uint8_t* a = NativGemischt::glyphenAtlas();
    // Coverage of one cell's left and right half.
    const auto haelften = [&](int g) {
        std::pair<int, int> s{0, 0};
        // The glyphs lie side by side in one row of cells 10 pixels wide, so glyph g starts at
        // column 10 * g. Columns 0 to 4 count as its left half.
        for (int y = 0; y < NativGemischt::kAtlasHoehe; ++y)
            for (int x = 0; x < 10; ++x)
                (x < 5 ? s.first : s.second) += a[y * NativGemischt::kAtlasBreite + 10 * g + x];
        return s;
    };
    for (int g = 0; g < NativGemischt::kGlyphen; ++g) {
        const auto [l, r] = haelften(g);
        EXPECT_GT(l + r, 255 * 4) << "glyph " << g << " is empty";
    }
    // L, F and E have their stem on the right: mirrored. The digits are not: 4 leans left.
    for (char c : {'L', 'F', 'E'}) {
        // Letters follow the ten digits: L is glyph 10 + 11 = 21.
        const auto [l, r] = haelften(10 + (c - 'A'));
        EXPECT_GT(r, l + 255 * 2) << c;
    }
    const auto [l7, r7] = haelften(7);
    EXPECT_GT(r7, l7) << "7";
}

TEST(GemischtCodeRegen, GitterDerArbeitsgroesse) {
    // The pairs are rows, then columns. They match whole cells 10 wide and 14 high: 288 / 14 =
    // 20.57 gives 20 and 384 / 10 = 38.4 gives 38. A picture smaller than one cell still gets one.
    EXPECT_EQ(GmmRegen::form(384, 288), (std::pair{20, 38}));
    EXPECT_EQ(GmmRegen::form(640, 480), (std::pair{34, 64}));
    EXPECT_EQ(GmmRegen::form(9, 13), (std::pair{1, 1}));
}

TEST(GemischtCodeRegen, RegenFaelltUndBeginntNeu) {
    GmZufall z;
    z.saat(5);
    GmmRegen r;
    r.neu(20, 38, z);
    ASSERT_EQ(r.glyphe().size(), 760u);
    int drinnen = 0;
    for (size_t i = 0; i < 38; ++i) {
        // Heads start anywhere from one grid height above the picture down to its last row, so the
        // rain is already under way in the first frame.
        EXPECT_GE(r.koepfe()[i], -20.0f);
        EXPECT_LT(r.koepfe()[i], 20.0f);
        EXPECT_GE(r.tempo()[i], 0.3f);
        EXPECT_LT(r.tempo()[i], 1.2f);
        EXPECT_GE(r.spur()[i], 6.0f);
        EXPECT_LT(r.spur()[i], 20.0f);
        drinnen += r.koepfe()[i] >= 0.0f;
    }
    // On the first frame some heads are already inside the picture.
    EXPECT_GT(drinnen, 5);

    std::vector<Vier> zellen;
    int neustarts = 0;
    int kopfWechsel = 0;
    int kopfZellen = 0;
    std::vector<int32_t> vorher = r.glyphe();
    for (int bild = 0; bild < 200; ++bild) {
        // These are copies, because schritt changes the columns in place and the checks below
        // predict the new state from the old one.
        const auto koepfe = r.koepfe();
        const auto tempo = r.tempo();
        const auto spur = r.spur();
        r.schritt(z, zellen);
        ASSERT_EQ(zellen.size(), 760u);
        for (size_t j = 0; j < 38; ++j) {
            EXPECT_EQ(r.spur()[j], spur[j]);
            const float bewegt = koepfe[j] + tempo[j];
            // A column restarts only when the end of its trail has left the grid: with a trail of
            // 6 the head must pass row 26. It then begins above the picture, never inside it as
            // after neu, and keeps its trail length.
            if (bewegt - spur[j] > 20.0f) {
                ++neustarts;
                EXPECT_GE(r.koepfe()[j], -20.0f);
                EXPECT_LT(r.koepfe()[j], 0.0f);
                EXPECT_GE(r.tempo()[j], 0.3f);
                EXPECT_LT(r.tempo()[j], 1.2f);
            } else {
                EXPECT_EQ(r.koepfe()[j], bewegt);
                EXPECT_EQ(r.tempo()[j], tempo[j]);
            }
        }
        for (int t = 0; t < 20; ++t)
            for (int j = 0; j < 38; ++j) {
                const Vier& c = zellen[static_cast<size_t>(t * 38 + j)];
                const float diff = r.koepfe()[static_cast<size_t>(j)] - static_cast<float>(t);
                // Brightness falls linearly behind the head. With the head at 5.5 and a trail of
                // 10, row 3 gets 1 - 2.5 / 10 = 0.75, while rows below the head stay dark.
                const float regen = diff >= 0.0f ? std::clamp(1.0f - diff / r.spur()[static_cast<size_t>(j)], 0.0f, 1.0f) : 0.0f;
                EXPECT_EQ(c[1], regen);
                EXPECT_EQ(c[2], diff >= 0.0f && diff < 1.0f ? 1.0f : 0.0f);
                EXPECT_EQ(c[3], 0.0f);
                EXPECT_GE(c[0], 0.0f);
                EXPECT_LE(c[0], 49.0f);
                EXPECT_EQ(c[0], static_cast<float>(r.glyphe()[static_cast<size_t>(t * 38 + j)]));
                if (c[2] == 1.0f) {
                    ++kopfZellen;
                    kopfWechsel += r.glyphe()[static_cast<size_t>(t * 38 + j)] != vorher[static_cast<size_t>(t * 38 + j)];
                }
            }
        vorher = r.glyphe();
    }
    // This asks for more than one restart per column on average.
    EXPECT_GT(neustarts, 38);
    // The head glyph is drawn anew every frame (the same one again 1 time in 50).
    EXPECT_GT(kopfWechsel, kopfZellen * 9 / 10);
}

TEST(GemischtKlangBeben, EinsaetzeUndSplitter) {
    struct Fall {
        float vorher;
        float jetzt;
        bool einsatz;
    };
    // Onsets: a jump from 0.3 to 0.6 is an onset, 0.4 to 0.6 is not.
    const Fall faelle[] = {{0.3f, 0.6f, true}, {0.4f, 0.6f, false}, {0.0f, 0.5f, false}, {0.0f, 0.51f, true},
                           {2.0f, 2.5f, false}, {1.0f, 2.5f, true}};
    // The cases show two conditions: the level must exceed 0.5, and the rise counts relative to
    // the previous level. From 2.0 to 2.5 is no onset, although 0.3 to 0.6 is a smaller step.
    for (const Fall& f : faelle) {
        GmZufall z;
        GmeBeben b;
        GmeRecords r;
        b.schritt(f.vorher, 0, 0, 0, 64, 48, z, r);
        // The first step can itself be an onset, such as 2.0 from rest, so the count is taken
        // after it.
        const int64_t vor = b.einsaetze;
        b.schritt(f.jetzt, 0, 0, 0, 64, 48, z, r);
        EXPECT_EQ(b.einsaetze - vor, f.einsatz ? 1 : 0) << f.vorher << " -> " << f.jetzt;
        if (f.einsatz) {
            EXPECT_EQ(r.fertig[0], 1.0f);
            for (int i = 0; i < 24; ++i) {
                EXPECT_GE(r.fertig[2 + i], -25.0f);
                EXPECT_LT(r.fertig[2 + i], 25.0f);
            }
        }
    }
    // Shards settle with 0.86 per frame and are gone after 24 frames; two
    // onsets in a row draw new rotations both times.
    GmZufall z;
    GmeBeben b;
    GmeRecords r;
    b.schritt(0.3f, 0, 0, 0, 64, 48, z, r);
    b.schritt(0.6f, 0, 0, 0, 64, 48, z, r);
    const auto erste = b.drehung;
    b.schritt(1.0f, 0, 0, 0, 64, 48, z, r);
    EXPECT_EQ(b.einsaetze, 2);
    EXPECT_EQ(b.splitter, 1.0f);
    EXPECT_NE(b.drehung, erste);
    for (int n = 1; n <= 24; ++n) {
        // Holding the level at 1.0 is no rise, so no new onset resets the decay.
        b.schritt(1.0f, 0, 0, 0, 64, 48, z, r);
        EXPECT_NEAR(b.splitter, std::pow(0.86, n), 1e-5);
        // The limit falls between two frames: 0.86^23 is about 0.031 and 0.86^24 about 0.027.
        EXPECT_EQ(b.splitter > 0.03f, n < 24) << n;
    }
}

TEST(GemischtKlangBeben, BlitzHoechstensEinViertel) {
    struct Fall {
        float pegel;
        float blitz;
    };
    // A full level flashes with 0.25 (64 levels); the video deck's 2.5-fold
    // level never flashes stronger.
    const Fall faelle[] = {{0.0f, 0.0f},  {0.85f, 0.0f}, {0.9f, 0.05f * 0.25f / 0.15f},
                           {1.0f, 0.25f}, {1.5f, 0.25f}, {2.5f, 0.25f}, {NAN, 0.0f}};
    // The flash grows linearly between the levels 0.85 and 1.0, then stays at its limit. A NaN
    // level must give 0 and not spread into the picture.
    for (const Fall& f : faelle) EXPECT_NEAR(GmeBeben::blitz(f.pegel), f.blitz, 1e-6) << f.pegel;
    EXPECT_EQ(std::floor(GmeBeben::blitz(1.0f) * 255.0f + 0.5f), 64.0f);
    GmZufall z;
    GmeBeben b;
    GmeRecords r;
    b.schritt(2.5f, 1.0f, 1.0f, 1.0f, 64, 48, z, r);
    EXPECT_LE(r.fertig[1], 0.25f);
}

TEST(GemischtKlangBeben, StilleIstEinKreisOhneBeben) {
    GmZufall z;
    GmeBeben b;
    GmeRecords r;
    for (int n = 1; n <= 3; ++n) {
        b.schritt(0, 0, 0, 0, 384, 288, z, r);
        // The first four values are the matrix, here the identity, followed by the shift in x and
        // y and the colour split.
        EXPECT_EQ(r.beben, (std::array<float, 7>{1, 0, 0, 1, 0, 0, 0}));
        EXPECT_EQ(r.fertig[0], 0.0f);
        EXPECT_EQ(r.fertig[1], 0.0f);
        // The hue advances by 2 on the 8-bit scale (4 degrees) per frame.
        const auto farbe = GmeBeben::hsv8Rgb(2 * n, 255, 255);
        EXPECT_EQ(r.ring[0], farbe[0]);
        EXPECT_EQ(r.ring[1], farbe[1]);
        EXPECT_EQ(r.ring[2], farbe[2]);
        const double basis = 0.22 * 288;
        EXPECT_NEAR(r.ring[4], basis, 1.5);
        // The ring is a polygon of 64 sides, so its nearest points are the middles of the sides,
        // at the radius times cos(pi / 64). The line reaches 2 pixels further in: 63.28 - 2 =
        // 61.28.
        EXPECT_NEAR(r.ring[3], basis * std::cos(std::numbers::pi / 64) - 2.0, 1.5);
        for (int k = 0; k < 64; ++k) {
            const double x = r.ring[static_cast<size_t>(5 + 2 * k)] - 192.0;
            const double y = r.ring[static_cast<size_t>(6 + 2 * k)] - 144.0;
            // Truncating both coordinates moves a corner by less than the square root of 2, about
            // 1.41 pixels, which the 1.5 covers.
            EXPECT_NEAR(std::hypot(x, y), basis, 1.5);
            EXPECT_EQ(r.ring[static_cast<size_t>(5 + 2 * k)], std::trunc(r.ring[static_cast<size_t>(5 + 2 * k)]));
        }
        // The ring turns by 0.02 radians per frame.
        EXPECT_NEAR(std::atan2(r.ring[6] - 144.0, r.ring[5] - 192.0), 0.02 * n, 0.03);
    }
    EXPECT_EQ(GmeBeben::hsv8Rgb(0, 255, 255), (std::array<int, 3>{255, 0, 0}));
}

TEST(GemischtKlangBeben, RingHoechstens19FacheBasis) {
    GmZufall z;
    GmeBeben b;
    GmeRecords r;
    b.schritt(0, 5.0f, 5.0f, 5.0f, 100, 80, z, r);
    const double basis = 0.22 * 80;
    // Corners are truncated to whole pixels: within 1.5 of the radius.
    EXPECT_LE(r.ring[4], 1.9 * basis + 1.5);
    EXPECT_GT(r.ring[4], 1.9 * basis - 1.5);
    for (int k = 0; k < 64; ++k)
        EXPECT_LE(std::hypot(r.ring[static_cast<size_t>(5 + 2 * k)] - 50.0, r.ring[static_cast<size_t>(6 + 2 * k)] - 40.0),
                  1.9 * basis + 1.5);
    // Negative values count as 0.
    b.schritt(0, -3.0f, -3.0f, -3.0f, 100, 80, z, r);
    // The radius is back at its base in one step, so the loud frame before leaves nothing behind
    // in it.
    EXPECT_NEAR(r.ring[4], basis, 1.5);
}

TEST(GemischtKlangBeben, BebenWieOpenCVsDrehungUmDieMitte) {
    struct Fall {
        float bass;
        double g1, g2, g3;
        float hoehen;
    };
    const Fall faelle[] = {{0.0f, 0.3, -0.2, 1.0, 0.0f}, {1.0f, 0.5, -1.5, 2.0, 0.5f}, {2.5f, -2.0, 0.7, -3.0, 0.99f}};
    for (const Fall& f : faelle) {
        const auto rec = GmeBeben::bebenRecord(f.bass, f.g1, f.g2, f.g3, f.hoehen, 384, 288);
        // OpenCV takes the angle in degrees: bass 1 with g3 = 2 turns by 3 degrees and enlarges by
        // 1.12. The shift added afterwards is in pixels, 8 * 0.5 = 4 for g1 = 0.5.
        cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(192.0f, 144.0f), 1.5 * f.bass * f.g3, 1.0 + 0.12 * f.bass);
        m.at<double>(0, 2) += 8.0 * f.bass * f.g1;
        m.at<double>(1, 2) += 8.0 * f.bass * f.g2;
        cv::Mat inv;
        // The record holds the inverse, which leads from an output position back to its source.
        // Its shift comes last, whereas OpenCV keeps it in the third column.
        cv::invertAffineTransform(m, inv);
        EXPECT_NEAR(rec[0], inv.at<double>(0, 0), 1e-6);
        EXPECT_NEAR(rec[1], inv.at<double>(0, 1), 1e-6);
        EXPECT_NEAR(rec[2], inv.at<double>(1, 0), 1e-6);
        EXPECT_NEAR(rec[3], inv.at<double>(1, 1), 1e-6);
        EXPECT_NEAR(rec[4], inv.at<double>(0, 2), 1e-3);
        EXPECT_NEAR(rec[5], inv.at<double>(1, 2), 1e-3);
        // The highs split the colours by whole pixels: 0.5 gives 7.
        EXPECT_EQ(rec[6], std::trunc(14.0f * f.hoehen));
    }
    EXPECT_EQ(GmeBeben::bebenRecord(0, 0, 0, 0, 0.5f, 10, 10)[6], 7.0f);
}

TEST(GemischtZeitplaene, WechselNachFestemErstenAbstand) {
    GmZufall z;
    z.saat(3);
    GmWechsel w{240};
    std::vector<int64_t> feuer;
    for (int i = 0; i < 3000; ++i)
        if (w.schritt(z, 150, 399)) feuer.push_back(w.zaehler);
    // A change must exist before feuer[0] is read, so this check stops the test.
    ASSERT_GT(feuer.size(), 7u);
    EXPECT_EQ(feuer[0], 240);
    for (size_t i = 1; i < feuer.size(); ++i) {
        EXPECT_GE(feuer[i] - feuer[i - 1], 150);
        EXPECT_LE(feuer[i] - feuer[i - 1], 399);
    }

    // Bio-Wucherung's presets: the first change on the 300th frame.
    NativBioWucherung bio;
    // The first 299 calls must report preset 0; the next call returns 1.
    for (int i = 1; i < 300; ++i) EXPECT_EQ(bio.schritt(), 0);
    EXPECT_EQ(bio.schritt(), 1);

    // Kaleidoskop-Tunnel: counter, a segment count of 4 to 12, the tunnel's turn.
    NativKaleidoskopTunnel k;
    std::set<int> segmente;
    for (int i = 1; i <= 3000; ++i) {
        const Vier e = k.schritt();
        EXPECT_EQ(e[0], static_cast<float>(i));
        // The segment count stays at 6 until the first change can come, on frame 240.
        if (i < 240) { EXPECT_EQ(e[1], 6.0f); }
        segmente.insert(static_cast<int>(e[1]));
        // The turn depends on the counter alone and swings between -0.6 and 1.8.
        EXPECT_NEAR(e[2], 0.6f + 1.2f * std::sin(0.005f * i), 1e-5);
    }
    for (int s : segmente) EXPECT_TRUE(s == 4 || s == 6 || s == 8 || s == 10 || s == 12) << s;
}

TEST(GemischtGroessen, VerlaufUndGitter) {
    const auto v = NativZeitwelle::verlauf(384, 288);
    EXPECT_EQ((std::array<int, 3>{v.breite, v.hoehe, v.verkleinert}), (std::array<int, 3>{384, 288, 0}));
    const auto g = NativZeitwelle::verlauf(1280, 720);
    // The reduced sizes keep the aspect ratio and fit an area of 640 * 360 = 230400 pixels. For
    // 640 x 480 the factor is sqrt(230400 / 307200) = 0.866, giving 554 x 415 after truncation.
    EXPECT_EQ((std::array<int, 3>{g.breite, g.hoehe, g.verkleinert}), (std::array<int, 3>{640, 360, 1}));
    const auto m = NativZeitwelle::verlauf(640, 480);
    EXPECT_EQ((std::array<int, 3>{m.breite, m.hoehe, m.verkleinert}), (std::array<int, 3>{554, 415, 1}));
    EXPECT_EQ(NativBioWucherung::gitter(384, 288), (std::pair{96, 72}));
    // A cell covers 4 pixels, but a side never has fewer than 32 cells here: 100 / 4 = 25 is
    // raised to 32.
    EXPECT_EQ(NativBioWucherung::gitter(100, 100), (std::pair{32, 32}));
    EXPECT_EQ(NativBioWucherung::gitter(640, 480), (std::pair{160, 120}));
}
