// "VHS Pause": the bar and shift table, when a frame is taken, the display
// text, and the kernel against a CPU version on a small band.

#include <gtest/gtest.h>

#include "GpuTestHilfen.h"
#include "NativVHSPause.h"
#include "VhsReferenz.h"

namespace {

using vhs_ref::Bild;
using vhs_ref::F3;

// Bild keeps only red, green and blue, so equality of two read-back pictures says nothing about
// alpha.
Bild vhsPauseTestLesen(const Textur& t) { return Bild(t.auslesen()); }

// The kernel on a transparent layer.
Bild paReferenz(const Bild& stand, const std::vector<Vier>& p) {
    const int w = stand.w, h = stand.h;
    Bild aus(w, h);
    // The record holds the bar's first line, the line after its last, the shift and the tick, and
    // the second record starts with the seed. Multiplying the seed by 64 leaves each seed its own
    // block of noise numbers, of which this kernel uses 30.
    const int y0 = int(p[0][0]), y1 = int(p[0][1]), sh = int(p[0][2]);
    const uint32_t t = uint32_t(p[0][3]), k = uint32_t(p[1][0]) * 64u;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            F3 v = stand.at(x, y);
            if (y >= y0 && y < y1) {
                // The bar reads the untouched held picture, moved right by sh with wrap-around: at
                // width 384 and shift 10, x = 3 reads column 377.
                const F3& q = stand.at(vhs_ref::mod(x - sh, w), y);
                // Mixes in 35 percent of grey 210: a channel of 255 becomes 165.75 + 73.5 =
                // 239.25, stored as 239.
                for (int c = 0; c < 3; ++c) v[c] = vhs_ref::u8(q[c] * 0.65f + 210.0f * 0.35f);
            }
            // One draw per pixel serves all three channels, so the noise is grey and not coloured.
            const float n = vhs_ref::ganz(-5, 5, x, y, t, k + 30);
            for (int c = 0; c < 3; ++c) {
                v[c] = std::clamp(v[c] + n, 0.0f, 255.0f);
                if (y % 3 == 0) v[c] = vhs_ref::idiv(v[c] * 90, 100);
            }
            aus.at(x, y) = v;
        }
    return aus;
}

}  // namespace

TEST(VhsPause, BalkenUndVersatz) {
    // 384 x 288: bar 22 lines, shift 10; the bar enters from the top and wraps after h + P lines.
    struct Fall {
        long long tick;
        int w, h;
        float y0, y1, sh;
    };
    const Fall faelle[] = {{1, 384, 288, 0, 3, 10}, {10, 384, 288, 8, 30, 10}, {103, 384, 288, 287, 288, 10},
                           {104, 384, 288, 0, 2, 10}, {1, 60, 20, 1, 3, 2}, {5, 69, 25, 13, 15, 2},
                           {5, 70, 26, 13, 15, 2}};
    for (const Fall& f : faelle) {
        const auto p = NativVHSPause::saetze(f.tick, f.w, f.h, 7);
        EXPECT_EQ(p[0][0], f.y0) << f.tick << " " << f.h;
        EXPECT_EQ(p[0][1], f.y1) << f.tick << " " << f.h;
        EXPECT_EQ(p[0][2], f.sh) << f.w;
        EXPECT_EQ(p[0][3], float(f.tick));
        EXPECT_EQ(p[1][0], 7.0f);
    }
    // Taking a frame: nothing held, a new "stand", or every 75th count.
    EXPECT_TRUE(NativVHSPause::nimmt(0, false, false));
    // The count is the one before the current frame is added: the first frame asks with 0, the
    // 76th with 75. The render test below relies on the same counting.
    EXPECT_FALSE(NativVHSPause::nimmt(1, true, false));
    EXPECT_FALSE(NativVHSPause::nimmt(74, true, false));
    EXPECT_TRUE(NativVHSPause::nimmt(75, true, false));
    EXPECT_TRUE(NativVHSPause::nimmt(12, true, true));
}

TEST(VhsPause, AnzeigeText) {
    // The message is evaluated only when the check fails, so the optional is not dereferenced
    // while empty.
    ASSERT_FALSE(NativVHSOSD::schriftFehler().has_value()) << *NativVHSOSD::schriftFehler();
    auto leer = [](int w, int h) { return NativVHSLeinwand{w, h, std::vector<uint8_t>(size_t(w) * h * 4, 0)}; };
    // 384 x 288: "PAUSE  II" at (12, 24), 0.45 scale, light grey, no outline.
    NativVHSLeinwand l = leer(384, 288), soll = leer(384, 288);
    NativVHSPause::anzeige(l, 384, 288);
    NativVHSOSD::text(soll, "PAUSE  II", 12, 24, 0.45, {230 / 255.0, 230 / 255.0, 230 / 255.0}, 288, false);
    EXPECT_EQ(l.rgba, soll.rgba);
    // Two blank layers would compare equal as well, so this makes sure that some byte was really
    // drawn.
    EXPECT_NE(std::count(l.rgba.begin(), l.rgba.end(), 0), long(l.rgba.size()));
    // Small bands: x = 5, y = 20; below 100 x 50 nothing at all.
    NativVHSLeinwand k = leer(120, 60), ksoll = leer(120, 60);
    NativVHSPause::anzeige(k, 120, 60);
    NativVHSOSD::text(ksoll, "PAUSE  II", 5, 20, 0.45, {230 / 255.0, 230 / 255.0, 230 / 255.0}, 60, false);
    EXPECT_EQ(k.rgba, ksoll.rgba);
    // Each size falls short of just one limit, so the width and the height condition are tested
    // separately.
    for (auto [w, h] : {std::pair{99, 60}, std::pair{120, 49}}) {
        NativVHSLeinwand z = leer(w, h);
        NativVHSPause::anzeige(z, w, h);
        EXPECT_EQ(std::count(z.rgba.begin(), z.rgba.end(), 0), long(z.rgba.size())) << w << "x" << h;
    }
}

TEST(VhsPause, HaeltDasBildUndWieReferenz) {
    Pruefstand p{nurEffekte<NativVHSPause>()};
    auto* e = effektVon<NativVHSPause>(p, "VHS Pause");
    ASSERT_NE(e, nullptr);
    e->signal.saat = 99;
    // At 40 x 30 the band is as large as the picture, so results compare pixel for pixel. It also
    // lies below the 100 x 50 limit for the text, which is why the reference needs no text layer.
    const BGRABild a = testbild::verlauf(40, 30), b = testbild::rauschen(40, 30, 4);
    p.rendern(a, {"VHS Pause"}, 0.0);
    EXPECT_EQ(e->tick, 1);
    EXPECT_TRUE(e->gehalten);
    const Bild stand = vhsPauseTestLesen(e->speicher.t.at("stand"));
    // A frame that is taken must equal the signal stage's output of the same render, byte for byte
    // in colour.
    EXPECT_EQ(stand.p, vhsPauseTestLesen(e->signal.speicher.t.at("tief")).p);
    // The record uses tick 1, the count after the first frame. One level of difference is allowed
    // for rounding between GPU and CPU floats.
    EXPECT_LE(vhs_ref::abstand(paReferenz(stand, NativVHSPause::saetze(1, 40, 30, 99)), e->speicher.t.at("aus").auslesen()), 1);
    // A different picture does not reach the held frame until the 76th frame.
    for (int i = 1; i < 75; ++i) p.rendern(b, {"VHS Pause"}, i / 30.0);
    // One render of a and 74 of b so far, and the held picture must still be the one from a.
    EXPECT_EQ(e->tick, 75);
    EXPECT_EQ(vhsPauseTestLesen(e->speicher.t.at("stand")).p, stand.p);
    const BGRABild aus = p.rendern(b, {"VHS Pause"}, 2.5);
    EXPECT_EQ(e->tick, 76);
    const Bild neu = vhsPauseTestLesen(e->speicher.t.at("stand"));
    EXPECT_NE(neu.p, stand.p);
    EXPECT_EQ(neu.p, vhsPauseTestLesen(e->signal.speicher.t.at("tief")).p);
    // The reference starts from the newly held picture, so this also shows that the 76th frame
    // already displays what it has just taken.
    EXPECT_LE(vhs_ref::abstand(paReferenz(neu, NativVHSPause::saetze(76, 40, 30, 99)), aus), 1);
    EXPECT_FALSE(p.nativ.fehler().has_value()) << *p.nativ.fehler();
}

TEST(VhsPause, GroessenwechselNimmtNeuUndGleicheSaatGleicheBytes) {
    Pruefstand p{nurEffekte<NativVHSPause>()};
    auto* e = effektVon<NativVHSPause>(p, "VHS Pause");
    ASSERT_NE(e, nullptr);
    e->signal.saat = 3;
    p.rendern(testbild::verlauf(384, 288), {"VHS Pause"}, 0.0);
    p.rendern(testbild::verlauf(384, 288), {"VHS Pause"}, 0.04);
    // Two frames of equal size share one drawing of the text layer; the new height below forces a
    // second.
    EXPECT_EQ(e->osd.gezeichnet, 1);
    const BGRABild anders = testbild::rauschen(384, 216, 8);
    p.rendern(anders, {"VHS Pause"}, 0.08);
    EXPECT_EQ(e->osd.gezeichnet, 2);
    // This is only the third frame, far from the 75th count, so the match can only come from the
    // change of size.
    EXPECT_EQ(vhsPauseTestLesen(e->speicher.t.at("stand")).p, vhsPauseTestLesen(e->signal.speicher.t.at("tief")).p);
    // The text shows in the corner: bright pixels around the baseline at (12, 18).
    const BGRABild mit = p.rendern(testbild::flach(384, 216, 0, 0, 0), {"VHS Pause"}, 0.12);
    int hell = 0;
    for (int y = 8; y < 20; ++y)
        for (int x = 12; x < 70; ++x) hell += mit.pixel(x, y)[1] > 150;
    EXPECT_GT(hell, 20);
    // Equal seed and tick: identical bytes.
    e->aktivieren();
    // Both the count and the held flag have to be cleared: a leftover count would move the bar and
    // change the noise, and a leftover flag would keep the old picture.
    EXPECT_EQ(e->tick, 0);
    EXPECT_FALSE(e->gehalten);
    const BGRABild eins = p.rendern(anders, {"VHS Pause"}, 0.2);
    e->aktivieren();
    // The render times differ (0.2 and 0.24) while seed and count agree, so equal bytes also show
    // that the time does not enter the result.
    const BGRABild zwei = p.rendern(anders, {"VHS Pause"}, 0.24);
    EXPECT_EQ(eins, zwei);
}
