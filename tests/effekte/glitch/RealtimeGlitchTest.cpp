// Realtime glitch: the order of draws, the band's pause and the faults on the GPU.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "GpuTestHilfen.h"
#include "NativRealtimeGlitch.h"
#include "Zeit.h"

namespace {

using Plan = NativRealtimeGlitch::Plan;

// The plan keeps its switches as floats beside the numeric values; one half separates off from on.
bool an(float v) { return v > 0.5f; }

// Steps of the generator from its state before to after (the step adds an odd constant).
uint64_t realtimeGlitchTestSchritte(uint64_t vorher, uint64_t nachher) {
    // The state differs by steps times c. As c is odd it has an inverse modulo 2^64, and
    // multiplying by it gives back the number of steps, even if the state wrapped around. Starting
    // from c itself three bits are right, and each round doubles them: 6, 12, 24, 48, 96, so six
    // rounds are more than enough for 64.
    const uint64_t c = 0x9E3779B97F4A7C15ull;
    uint64_t inv = c;
    for (int k = 0; k < 6; ++k) inv *= 2 - c * inv;  // Newton: the inverse modulo 2^64
    return (nachher - vorher) * inv;
}

// The first seed whose plan for a w x h frame at `jetzt` (band last at 0) satisfies `gut`.
uint64_t saatFuer(int w, int h, double jetzt, const std::function<bool(const Plan&)>& gut) {
    // Every seed gets a new effect, so no try inherits state from the one before. The search stops
    // at the first hit, so a predicate that stores its argument leaves the accepted plan with the
    // caller; the tests below depend on that.
    for (uint64_t saat = 1; saat < 2000000; ++saat) {
        NativRealtimeGlitch e;
        e.rng = GRZufall(saat);
        if (gut(e.planen(w, h, jetzt))) return saat;
    }
    ADD_FAILURE() << "no seed found";
    return 1;
}

// Counts the faults that are switched on. A result of 1 together with one given switch means that
// this fault acts alone.
int zahlAn(const Plan& p) {
    return an(p.versatz[0][0]) + an(p.versatz[1][1]) + an(p.block[0][0]) + an(p.block[0][3]) + an(p.block[1][3]) +
           an(p.welle[0][0]) + an(p.welle[0][3]) + an(p.welle[2][0]);
}

}  // namespace

TEST(RealtimeGlitch, ZuegeInFesterFolge) {
    for (uint64_t saat = 1; saat <= 300; ++saat)
        for (const bool zeitVorbei : {false, true}) {
            NativRealtimeGlitch e;
            e.rng = GRZufall(saat);
            e.letzterGrosser = 10.0;
            const uint64_t vorher = e.rng.zustand;
            // The last band was at 10.0, so these times lie just before and just after the pause
            // of 0.8 seconds.
            const Plan p = e.planen(64, 48, zeitVorbei ? 10.81 : 10.79);
            // Seven steps are always spent, and each fault that is on adds the draws for its own
            // values: the channel shift alone makes 7 + 4 = 11. The band's switch is drawn only
            // once the pause is over, which costs one step, plus three if it is on.
            uint64_t erwartet = 7 + 4 * an(p.versatz[0][0]) + 2 * an(p.versatz[1][1]) + an(p.block[0][0]) +
                                an(p.block[1][3]) + 2 * an(p.welle[0][0]) + 4 * an(p.welle[0][3]) + an(p.welle[2][0]);
            if (zeitVorbei) erwartet += 1 + 3 * an(p.block[0][3]);
            EXPECT_EQ(realtimeGlitchTestSchritte(vorher, e.rng.zustand), erwartet) << saat;
            if (!zeitVorbei) { EXPECT_FALSE(an(p.block[0][3])); }
            // Ranges of the drawn values.
            if (an(p.versatz[0][0])) {
                EXPECT_TRUE(p.versatz[0][1] >= -7 && p.versatz[0][1] <= 6);
                EXPECT_TRUE(p.versatz[0][2] >= -3 && p.versatz[0][2] <= 2);
            }
            if (an(p.block[0][3])) {
                EXPECT_TRUE(p.block[1][0] >= 12 && p.block[1][0] < 36);
                // Start and height together may go beyond the 48 rows, as with 35 + 49, so whoever
                // applies the band must stop at the frame's edge.
                EXPECT_TRUE(p.block[1][1] >= 10 && p.block[1][1] < 50);
                EXPECT_TRUE(p.block[1][2] >= -100 && p.block[1][2] < 100);
                EXPECT_EQ(e.letzterGrosser, 10.81);
            }
            if (an(p.welle[0][3])) { EXPECT_TRUE(p.welle[1][0] + p.welle[1][2] <= 64 && p.welle[1][1] + p.welle[1][3] <= 48); }
            if (an(p.welle[2][0])) { EXPECT_TRUE(p.welle[2][1] >= 0.0f && p.welle[2][1] < 0.3f); }
        }
}

TEST(RealtimeGlitch, BandHoechstensAlle08Sekunden) {
    NativRealtimeGlitch e;
    e.rng = GRZufall(1234);
    // Far enough back that the first band always passes the check.
    double letztes = -100.0;
    int baender = 0;
    for (int bild = 0; bild < 900; ++bild) {
        const double jetzt = 1.0 + bild / 30.0;
        if (an(e.planen(384, 288, jetzt).block[0][3])) {
            EXPECT_GT(jetzt - letztes, 0.8) << bild;
            letztes = jetzt;
            ++baender;
        }
    }
    EXPECT_GT(baender, 15);
    // At 30 frames a second 0.8 seconds are 24 frames, so 900 frames hold at most 37 + 1 = 38
    // bands.
    EXPECT_LE(baender, 900 / 24 + 1);
}

TEST(RealtimeGlitch, FehlerAufDerGpu) {
    Zeit::Ersatz uhr(0.0);
    Pruefstand p{nurEffekte<NativRealtimeGlitch>()};
    auto* e = effektVon<NativRealtimeGlitch>(p, "Realtime Glitch");
    ASSERT_NE(e, nullptr);
    const BGRABild bild = testbild::verlauf(32, 24);
    const auto mit = [&](uint64_t saat, const BGRABild& b, double zeit) {
        // Rendering must repeat the plan that saatFuer accepted, so seed, time of the last band,
        // clock and picture size have to agree with the search. Without the reset a band from an
        // earlier call could suppress the next one.
        e->rng = GRZufall(saat);
        e->letzterGrosser = 0.0;
        uhr.setzen(zeit);
        return p.rendern(b, {"Realtime Glitch"}, zeit);
    };

    // Every fault off: the input; on the first frame a ghost alone changes nothing either.
    EXPECT_EQ(mit(saatFuer(32, 24, 0.0, [](const Plan& q) { return zahlAn(q) == 0; }), bild, 0.0), bild);
    EXPECT_EQ(mit(saatFuer(32, 24, 0.0, [](const Plan& q) { return zahlAn(q) == 1 && an(q.welle[2][0]); }), bild, 0.0),
              bild);

    // The channel shift wraps around; blue stays.
    Plan plan;
    const uint64_t versatz = saatFuer(32, 24, 0.0, [&](const Plan& q) {
        plan = q;
        // Red's horizontal and green's vertical shift must not be 0, otherwise a shift that was
        // never applied could pass.
        return zahlAn(q) == 1 && an(q.versatz[0][0]) && q.versatz[0][1] != 0 && q.versatz[1][0] != 0;
    });
    const BGRABild a = mit(versatz, bild, 0.0);
    // Brings a source position back into the picture. An output pixel reads at x minus the shift:
    // with a shift of 5, x = 2 gives -3, which becomes 29 at a width of 32.
    const auto wickeln = [](int v, int n) { return ((v % n) + n) % n; };
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            const int rx = static_cast<int>(plan.versatz[0][1]), ry = static_cast<int>(plan.versatz[0][2]);
            const int gx = static_cast<int>(plan.versatz[0][3]), gy = static_cast<int>(plan.versatz[1][0]);
            ASSERT_EQ(a.pixel(x, y)[0], bild.pixel(x, y)[0]);
            ASSERT_EQ(a.pixel(x, y)[1], bild.pixel(wickeln(x - gx, 32), wickeln(y - gy, 24))[1]) << x << "," << y;
            ASSERT_EQ(a.pixel(x, y)[2], bild.pixel(wickeln(x - rx, 32), wickeln(y - ry, 24))[2]) << x << "," << y;
        }

    // The band alone: its rows move right by the shift, with wrap-around.
    const uint64_t band = saatFuer(32, 24, 5.0, [&](const Plan& q) {
        plan = q;
        return zahlAn(q) == 1 && an(q.block[0][3]);
    });
    const BGRABild b = mit(band, bild, 5.0);
    const int erste = static_cast<int>(plan.block[1][0]), hoehe = static_cast<int>(plan.block[1][1]);
    const int schub = static_cast<int>(plan.block[1][2]);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            // The shift can be larger than the width, so it may wrap more than once: 40 at x = 0
            // gives -40, which becomes 24.
            const int qx = (y >= erste && y < erste + hoehe) ? wickeln(x - schub, 32) : x;
            ASSERT_EQ(0, std::memcmp(b.pixel(x, y), bild.pixel(qx, y), 3)) << x << "," << y;
        }

    // The inverted rectangle alone.
    const uint64_t umkehr = saatFuer(32, 24, 0.0, [&](const Plan& q) {
        plan = q;
        return zahlAn(q) == 1 && an(q.welle[0][3]);
    });
    const BGRABild c = mit(umkehr, bild, 0.0);
    // Left, top, width and height; the right and bottom edges are exclusive.
    const Vier r = plan.welle[1];
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool drin = x >= r[0] && x < r[0] + r[2] && y >= r[1] && y < r[1] + r[3];
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(c.pixel(x, y)[k], drin ? 255 - bild.pixel(x, y)[k] : bild.pixel(x, y)[k]);
        }
    EXPECT_FALSE(p.nativ.fehler().has_value()) << *p.nativ.fehler();
}

TEST(RealtimeGlitch, PixelungMitNeunzehnAufZehnMalZehn) {
    Zeit::Ersatz uhr(0.0);
    Pruefstand p{nurEffekte<NativRealtimeGlitch>()};
    auto* e = effektVon<NativRealtimeGlitch>(p, "Realtime Glitch");
    Plan plan;
    e->rng = GRZufall(saatFuer(10, 10, 0.0, [&](const Plan& q) {
        plan = q;
        return zahlAn(q) == 1 && an(q.block[0][0]) && q.block[0][1] == 1.0f;  // 10 / f is 1 for f = 6 ... 19
    }));
    // With one cell in each direction the whole picture takes a single colour, so all 100 pixels
    // are compared with one value.
    EXPECT_EQ(plan.block[0][2], 1.0f);
    const BGRABild bild = testbild::verlauf(10, 10);
    const BGRABild aus = p.rendern(bild, {"Realtime Glitch"}, 0.0);
    // Cell centre 4.5: the mean of pixels 4 and 5 in both axes, rounded half away from zero.
    for (int k = 0; k < 3; ++k) {
        const int summe = bild.pixel(4, 4)[k] + bild.pixel(5, 4)[k] + bild.pixel(4, 5)[k] + bild.pixel(5, 5)[k];
        // Divides the sum by 4 and rounds halves up in integers: a sum of 10, or 2.5, gives 24 / 8
        // = 3.
        const int mittel = (summe * 2 + 4) / 8;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) ASSERT_EQ(aus.pixel(x, y)[k], mittel) << k;
    }
}
