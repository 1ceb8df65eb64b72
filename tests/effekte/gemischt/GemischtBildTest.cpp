// The mixed family's image-space members on llvmpipe: Audio+Video Glitch,
// Droste-Spirale, Kaleidoskop-Tunnel, Zeitwelle and Matrix-Code, with their
// edge cases, invariants and a few golden pictures.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "GemischtHilfen.h"
#include "Goldbild.h"
#include "NativAudioGlitch.h"
#include "NativDrosteSpirale.h"
#include "NativKaleidoskopTunnel.h"
#include "NativMatrixCode.h"
#include "NativZeitwelle.h"

using gemischt_test::nur;

namespace {

bool alleGleich(const BGRABild& b, uint8_t bl, uint8_t g, uint8_t r) {
    // The comparison is exact and takes the colour in blue, green, red order, as testbild::flach
    // does in the calls below. Alpha is ignored, and a picture without pixels counts as equal.
    for (int y = 0; y < b.hoehe; ++y)
        for (int x = 0; x < b.breite; ++x) {
            const uint8_t* p = b.pixel(x, y);
            if (p[0] != bl || p[1] != g || p[2] != r) return false;
        }
    return true;
}

}  // namespace

TEST(GemischtGlitch, RotVersetztOderUnveraendert) {
    Pruefstand p{nur<NativAudioGlitch>()};
    const BGRABild ein = testbild::rauschen(40, 30, 2);
    // Replacing the random source before each render fixes which case the effect takes. These
    // numbers lead to the untouched picture, so the result must match the input byte for byte.
    p.nativ.zufallsQuelle = [] { return Vier{0.5f, 0.3f, 0.7f, 0.0f}; };
    EXPECT_EQ(p.rendern(ein, {"Audio+Video Glitch"}, 0.1), ein);
    // (0.2, 0, 0.99): red from 10 pixels to the right and 4 up, wrapping.
    p.nativ.zufallsQuelle = [] { return Vier{0.2f, 0.0f, 0.99f, 0.0f}; };
    const BGRABild aus = p.rendern(ein, {"Audio+Video Glitch"}, 0.2);
    ASSERT_EQ(aus.breite, 40);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const uint8_t* a = aus.pixel(x, y);
            const uint8_t* e = ein.pixel(x, y);
            ASSERT_EQ(a[0], e[0]);
            ASSERT_EQ(a[1], e[1]);
            // Output pixel (35, 2) takes its red from x = 45 % 40 = 5 and y = (2 - 4 + 30) % 30 =
            // 28. The added 30 is needed because % keeps the sign of a negative number in C++.
            ASSERT_EQ(a[2], ein.pixel((x + 10) % 40, (y - 4 + 30) % 30)[2]) << x << "," << y;
        }
    EXPECT_TRUE(goldbild::gleich(aus, "gemischt/glitch", p.gpu.beschreibung()));
}

TEST(GemischtDroste, NimmtNurDenRingUndDreht) {
    Pruefstand p{nur<NativDrosteSpirale>()};
    // Green inside the ring between a sixth and a half of the short side, red elsewhere.
    const int b = 48;
    const int h = 36;
    BGRABild ring(b, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            const double r = std::hypot(x - b / 2.0, y - h / 2.0);
            // The ring is one pixel wider on both edges, from 5 to 19 instead of 6 to 18, so that
            // samples on its border do not pick up red from a neighbouring pixel.
            const bool drin = r > h / 6.0 - 1.0 && r < h / 2.0 + 1.0;
            uint8_t* q = ring.pixel(x, y);
            q[0] = 0;
            q[1] = drin ? 255 : 0;
            q[2] = drin ? 0 : 255;
            q[3] = 255;
        }
    for (int bild = 0; bild < 3; ++bild) {
        const BGRABild aus = p.rendern(ring, {"Droste-Spirale"}, 0.1 * bild);
        int rot = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < b; ++x) rot += aus.pixel(x, y)[2] > 128;
        // The integer division gives 1728 / 100 = 17, so at most 16 pixels per frame may be mostly
        // red.
        EXPECT_LT(rot, b * h / 100) << bild;
    }
    // Wherever a pixel is sampled from, a flat picture gives the same colour. Any other value
    // would mean that something from outside the input got in.
    EXPECT_TRUE(alleGleich(p.rendern(testbild::flach(b, h, 9, 99, 199), {"Droste-Spirale"}, 1.0), 9, 99, 199));
    const BGRABild aus = p.rendern(testbild::verlauf(b, h), {"Droste-Spirale"}, 1.1);
    EXPECT_TRUE(goldbild::gleich(aus, "gemischt/droste", p.gpu.beschreibung()));
    // Three ring frames, one flat and one gradient make five. A render added above changes this
    // number.
    EXPECT_EQ(dynamic_cast<NativDrosteSpirale*>(p.nativ.effekt("Droste-Spirale"))->zaehler(), 5);
}

TEST(GemischtKaleidoskopTunnel, GrauBleibtUndGroessenwechselVerwirftRueckkopplung) {
    Pruefstand p{nur<NativKaleidoskopTunnel>()};
    // Feedback of mid grey onto mid grey must not drift, so four frames in a row are compared
    // exactly.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(alleGleich(p.rendern(testbild::flach(40, 30, 128, 128, 128), {"Kaleidoskop-Tunnel"}, 0.1 * i),
                               128, 128, 128))
            << i;
    const BGRABild bunt = testbild::verlauf(48, 36);
    BGRABild aus;
    for (int i = 0; i < 3; ++i) aus = p.rendern(bunt, {"Kaleidoskop-Tunnel"}, 1.0 + 0.1 * i);
    EXPECT_TRUE(goldbild::gleich(aus, "gemischt/kaleidoskop-tunnel", p.gpu.beschreibung()));

    // After a size change the first frame is the plain kaleidoscope: the same
    // as an effect that only counted its frames so far.
    const BGRABild klein = testbild::verlauf(32, 24);
    // This is the eighth frame of p, after four grey and three gradient ones. That is why q below
    // takes seven steps without drawing before it renders the same frame as its first.
    const BGRABild nachWechsel = p.rendern(klein, {"Kaleidoskop-Tunnel"}, 1.5);
    Pruefstand q{nur<NativKaleidoskopTunnel>()};
    auto* frisch = dynamic_cast<NativKaleidoskopTunnel*>(q.nativ.effekt("Kaleidoskop-Tunnel"));
    for (int i = 0; i < 7; ++i) frisch->schritt();
    EXPECT_EQ(nachWechsel, q.rendern(klein, {"Kaleidoskop-Tunnel"}, 1.5));
    // The second frame feeds back: the edges differ from the plain
    // kaleidoscope of that frame, the centre does not.
    const BGRABild zweites = p.rendern(klein, {"Kaleidoskop-Tunnel"}, 1.6);
    // q now has one small frame of its own to feed back. If p still held anything of the 48 x 36
    // pictures, the two would differ here.
    EXPECT_EQ(zweites, q.rendern(klein, {"Kaleidoskop-Tunnel"}, 1.6));
    Pruefstand r{nur<NativKaleidoskopTunnel>()};
    auto* nurKaleido = dynamic_cast<NativKaleidoskopTunnel*>(r.nativ.effekt("Kaleidoskop-Tunnel"));
    // Eight steps without drawing put r at the ninth frame, where p and q are, but with no earlier
    // picture to feed back.
    for (int i = 0; i < 8; ++i) nurKaleido->schritt();
    const BGRABild plain = r.rendern(klein, {"Kaleidoskop-Tunnel"}, 1.6);
    // Without this check the equalities above would also hold for an effect that never feeds back
    // at all.
    EXPECT_GT(testbild::maxAbweichung(zweites, plain), 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(zweites.pixel(16, 12)[k], plain.pixel(16, 12)[k]);
}

TEST(GemischtZeitwelle, ErstesBildUnveraendertDannNurGespeicherteBilder) {
    Pruefstand p{nur<NativZeitwelle>()};
    const BGRABild ein = testbild::verlauf(384, 288);
    EXPECT_EQ(p.rendern(ein, {"Zeitwelle"}, 0.0), ein);
    // Flat frames of increasing brightness: each pixel shows one of the
    // recorded frames, never one from the future.
    Pruefstand q{nur<NativZeitwelle>()};
    for (int n = 0; n < 12; ++n) {
        // The values run from 10 to 10 + 20 * 11 = 230, so they fit a byte, and each one
        // identifies the frame it came from.
        const uint8_t v = static_cast<uint8_t>(10 + 20 * n);
        const BGRABild aus = q.rendern(testbild::flach(40, 30, v, v, v), {"Zeitwelle"}, 0.03 * n);
        std::set<int> werte;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) werte.insert(aus.pixel(x, y)[1]);
        for (int w : werte) {
            // A blend of two frames would fall between the steps of 20. A black pixel from an
            // unfilled place fails too, since -10 % 20 is -10.
            EXPECT_EQ((w - 10) % 20, 0) << n;
            // v is the brightness of the newest frame, so a larger value could not have been
            // recorded yet.
            EXPECT_LE(w, v) << n;
        }
        if (n == 11) {
            // By the last frame the wave must really spread over time: more than five of the
            // twelve frames have to be visible at once.
            EXPECT_GT(werte.size(), 5u);
        }
    }
    auto* z = dynamic_cast<NativZeitwelle*>(q.nativ.effekt("Zeitwelle"));
    // Twelve renders leave the fill count at 13, one more than the frames shown. Both numbers are
    // pinned, so a change in how frames are stored is noticed here.
    EXPECT_EQ(z->gefuellt(), 13);
    EXPECT_EQ(z->kopf(), 12);
    BGRABild aus;
    // The size stays 40 x 30, so these frames follow the flat ones in the same history. Using n as
    // the seed makes each noise picture different yet repeatable.
    for (int n = 0; n < 6; ++n) aus = q.rendern(testbild::rauschen(40, 30, static_cast<uint32_t>(n)), {"Zeitwelle"}, 1.0 + 0.03 * n);
    EXPECT_TRUE(goldbild::gleich(aus, "gemischt/zeitwelle", q.gpu.beschreibung()));
}

TEST(GemischtZeitwelle, GrosseBilderVerkleinertUndWiederHochskaliert) {
    Pruefstand p{nur<NativZeitwelle>()};
    const BGRABild flach = testbild::flach(1280, 720, 30, 60, 90);
    EXPECT_TRUE(alleGleich(p.rendern(flach, {"Zeitwelle"}, 0.0), 30, 60, 90));
    // The second frame matters because by then there is an earlier picture to read. Three
    // different channel values would also reveal swapped channels.
    EXPECT_TRUE(alleGleich(p.rendern(testbild::flach(1280, 720, 30, 60, 90), {"Zeitwelle"}, 0.03), 30, 60, 90));
}

TEST(GemischtCodeRegen, GitterSchwarzeRaenderUndHelligkeit) {
    Pruefstand p{nur<NativMatrixCode>()};
    // The seed has to be set before the first render, or the rain would start from other random
    // numbers.
    dynamic_cast<NativMatrixCode*>(p.nativ.effekt("Matrix-Code"))->zufall().saat(17);
    // Left half black, right half white.
    const BGRABild ein = testbild::grau(384, 288, [](int x, int) { return x < 192 ? 0 : 255; });
    BGRABild aus;
    for (int i = 0; i < 3; ++i) aus = p.rendern(ein, {"Matrix-Code"}, 0.1 * i);
    ASSERT_EQ(aus.breite, 384);
    const auto* m = dynamic_cast<NativMatrixCode*>(p.nativ.effekt("Matrix-Code"));
    // The pair is rows, then columns, of cells 10 wide and 14 high: 288 / 14 gives 20 and 384 / 10
    // gives 38. Whole cells thus end at x = 380 and y = 280.
    EXPECT_EQ(m->regen().aktuelleForm(), (std::pair{20, 38}));
    // The sums are split at 190, not 192, because the cell column from 190 to 199 straddles the
    // edge between black and white. Each side then has 19 columns, and the left one covers only
    // black input.
    long links = 0;
    long rechts = 0;
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 384; ++x) {
            const uint8_t* q = aus.pixel(x, y);
            // The 4 columns right and 8 rows below hold no whole cell: black.
            if (x >= 380 || y >= 280) {
                ASSERT_TRUE(q[0] == 0 && q[1] == 0 && q[2] == 0) << x << "," << y;
                continue;
            }
            // Green leads everywhere; the head adds the same to all three.
            ASSERT_GE(q[1], q[2]) << x << "," << y;
            ASSERT_GE(q[1], q[0]) << x << "," << y;
            (x < 190 ? links : rechts) += q[1];
        }
    EXPECT_GT(rechts, 5 * links);

    // A frame narrower than a cell still has one column.
    const BGRABild schmal = p.rendern(testbild::flach(8, 20, 255, 255, 255), {"Matrix-Code"}, 0.5);
    int gruen = 0;
    // A height of 20 holds one whole row of 14, so only that row is searched. The width of 8 would
    // give 8 / 10 = 0 columns, but one is kept.
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 8; ++x) gruen += schmal.pixel(x, y)[1] > 0;
    EXPECT_GT(gruen, 0);
    EXPECT_EQ(m->regen().aktuelleForm(), (std::pair{1, 1}));
}

TEST(GemischtCodeRegen, MitFesterSaatWiederholbar) {
    const auto lauf = [] {
        Pruefstand p{nur<NativMatrixCode>()};
        // Each run builds its own effect and seeds it before rendering, so nothing carries over
        // and equal pictures can only come from the seed and the input.
        dynamic_cast<NativMatrixCode*>(p.nativ.effekt("Matrix-Code"))->zufall().saat(4);
        BGRABild aus;
        for (int i = 0; i < 4; ++i) aus = p.rendern(testbild::verlauf(64, 48), {"Matrix-Code"}, 0.1 * i);
        // The driver description is returned with the picture because the test rig is destroyed
        // when the lambda ends, and the golden comparison still needs it.
        return std::pair{aus, p.gpu.beschreibung()};
    };
    const auto [a, treiber] = lauf();
    EXPECT_EQ(a, lauf().first);
    EXPECT_TRUE(goldbild::gleich(a, "gemischt/code-regen", treiber));
}
