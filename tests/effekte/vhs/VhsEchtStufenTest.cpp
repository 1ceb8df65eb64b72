// The realistic stages' tables without GL: option numbers, the tracking
// tear, colour bleed and copied tape tables and records, each a pure
// function of seed and tick.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "NativVHSEcht.h"
#include "NativVHSEchtBandsalat.h"
#include "NativVHSEchtCamcorder.h"
#include "NativVHSEchtFarbbluten.h"
#include "NativVHSEchtKopierkassette.h"
#include "NativVHSEchtPause.h"
#include "NativVHSEchtSchwacherSender.h"
#include "NativVHSEchtTrackingRiss.h"
#include "NativVHSEchtUeberspielt.h"
#include "NativVHSEchtVerschimmelt.h"
#include "NativVHSEchtVorspulen.h"
#include "NativVHSFarbbluten.h"
#include "NativVHSKopierkassette.h"
#include "NativVHSTrackingRiss.h"
#include "NativVHSUeberspielt.h"

namespace {

// A line owns three consecutive records, so the caller must pass a table reaching at least to
// index 3 * l + 2. The comparison is exact and takes a fresh default table on each call: a line
// counts as neutral only if no record was touched, not even by a rounding error.
bool neutral(const std::vector<Vier>& z, int l) {
    const std::vector<Vier> n = NativVHSEchtBasis::zeilenStandard();
    return z[3 * l] == n[3 * l] && z[3 * l + 1] == n[3 * l + 1] && z[3 * l + 2] == n[3 * l + 2];
}
}  // namespace

// A text counts only when it is a finite number from its first character to its last. One leading
// sign is accepted, but a blank on either side, a trailing letter, a second sign or an overflow
// such as 1e400 gives nullopt. Zero is a real value and stays distinct from nullopt.
TEST(VhsEchtStufen, ZahlenAusOptionen) {
    const struct {
        const char* text;
        std::optional<double> wert;
    } faelle[] = {{"0", 0.0},          {"12.5", 12.5},       {"-3", -3.0},        {"+4", 4.0},
                  {"1e3", 1000.0},     {"86399.5", 86399.5}, {"", std::nullopt},  {" 1", std::nullopt},
                  {"1 ", std::nullopt}, {"abc", std::nullopt}, {"1x", std::nullopt}, {"nan", std::nullopt},
                  {"NaN", std::nullopt}, {"-nan", std::nullopt}, {"inf", std::nullopt}, {"-inf", std::nullopt},
                  {"infinity", std::nullopt}, {"+inf", std::nullopt}, {"1e400", std::nullopt},
                  {"++1", std::nullopt}, {"+-1", std::nullopt}, {"+", std::nullopt}};
    for (const auto& f : faelle) EXPECT_EQ(vhsZahl(f.text), f.wert) << '"' << f.text << '"';
}

// The stage is reached through a pointer to its base, so the cast tells which class was really
// built. Each effect is a temporary that lives to the end of the checked expression, long enough
// for the cast.
TEST(VhsEchtStufen, EffekteHabenIhreStufe) {
    EXPECT_NE(dynamic_cast<NativVHSEchtTrackingRiss*>(NativVHSTrackingRiss().echt.get()), nullptr);
    EXPECT_NE(dynamic_cast<NativVHSEchtFarbbluten*>(NativVHSFarbbluten().echt.get()), nullptr);
    EXPECT_NE(dynamic_cast<NativVHSEchtKopierkassette*>(NativVHSKopierkassette().echt.get()), nullptr);
}

// Replays the stage's random draws in the same order, so the test breaks if a draw is added,
// dropped or moved. Bands are 64 lines each: tear on 1 to 64, recovery on 65 to 128, the rest
// untouched.
TEST(VhsEchtStufen, TrackingRissBeiTickFuenf) {
    NativVHSEchtTrackingRiss s;
    s.option("saat", "4242");
    s.tick = 5;  // tear top at line 1
    const int W = 400;
    const std::vector<Vier> z = s.zeilen(W);
    EXPECT_TRUE(neutral(z, 0));
    // Line 1 by hand: line 0 draws only c; line 1 draws c, then a normal value (e = 0, so v = c).
    NativVHSSaat g = s.zufall(0);
    g.gleich(-0.12, 0.12);
    const double c = g.gleich(-0.12, 0.12);
    const double n = normalWert(g);
    // At the first line of the band the sine is 0, so a negative draw would make the strength
    // negative; it is cut at 0. The shift is then 0.5 * 400 / 25 = 8 and the normal term vanishes.
    const double h = std::max(c, 0.0);
    EXPECT_FLOAT_EQ(z[3][0], float((0.5 * h + 0.5) * W / 25 + n * 0.012 * W * h));
    // The strength differs from line to line by its random part, so it is recovered from one field
    // and the others are checked against it. With strength 0.5 that field holds 0.275, the next
    // record 75 and the factor 0.9.
    for (int l = 1; l <= 64; ++l) {
        const float hh = z[3 * l][1] / 0.55f;
        EXPECT_NEAR(z[3 * l + 1][1], 150 * hh, 1e-3) << l;
        EXPECT_NEAR(z[3 * l][2], 1 - 0.2f * hh, 1e-6) << l;
        EXPECT_EQ(z[3 * l][3], 1.0f);
    }
    // The random part takes at most 0.12 off a sine close to 1, which leaves about 0.88; the bound
    // of 0.85 lies just below.
    EXPECT_GT(z[3 * 32][1], 0.55f * 0.85f);  // sin(pi/2) near the middle of the band
    // Same method for the recovery band, scaled by 0.2 and shifted the other way: strength 0.5
    // gives -400 * 0.5 / 60 = -3.33. The third field stays at 1 here, unlike in the tear.
    for (int l = 65; l <= 128; ++l) {
        const float hh = z[3 * l][1] / 0.2f;
        EXPECT_NEAR(z[3 * l][0], -W * hh / 60, 1e-4) << l;
        EXPECT_NEAR(z[3 * l + 1][1], 20 * hh, 1e-4) << l;
        EXPECT_EQ(z[3 * l][2], 1.0f);
    }
    for (int l = 129; l < 576; ++l) EXPECT_TRUE(neutral(z, l)) << l;
    // The third record holds start, end and level of a struck piece, as fractions of the line.
    // Level 0 marks a line without one, so start and end are not looked at there.
    for (int l = 0; l < 576; ++l) {
        if (l == 1 || l == 2) {
            EXPECT_EQ(z[3 * l + 2][2], 0.9f);
            EXPECT_GE(z[3 * l + 2][0], 0.0f);
            EXPECT_LT(z[3 * l + 2][0], 0.25f);
            EXPECT_GE(z[3 * l + 2][1], 0.7f);
            EXPECT_LT(z[3 * l + 2][1], 1.0f);
        } else {
            EXPECT_EQ(z[3 * l + 2][2], 0.0f) << l;
        }
    }
    // The same seed and tick give the same table, another seed another one.
    EXPECT_EQ(s.zeilen(W), z);
    s.option("saat", "4243");
    // Set again after the seed so that both tables belong to tick 5 and differ by the seed alone.
    s.tick = 5;
    EXPECT_NE(s.zeilen(W), z);
}

// Covers a tear that is partly above the picture, where lines with negative numbers must be
// dropped rather than written. From tick 55 to 59 the top moves from -53 to -1, 13 lines a tick.
TEST(VhsEchtStufen, TrackingRissObenUndStoerzeilen) {
    NativVHSEchtTrackingRiss s;
    s.option("saat", "9");
    s.tick = 55;  // top at -53: lines 0..10 tear band, 11..74 recovery, no struck line
    std::vector<Vier> z = s.zeilen(320);
    for (int l = 0; l < 576; ++l) EXPECT_EQ(z[3 * l + 2][2], 0.0f) << l;
    EXPECT_GT(z[3 * 5][1], 0.0f);
    EXPECT_TRUE(neutral(z, 75));
    // The struck pair is the top line and the one after it, here -1 and 0. At tick 55 it was -53
    // and -52, both outside.
    s.tick = 59;  // top at -1: only line 0 lies in the picture, and it is struck
    z = s.zeilen(320);
    EXPECT_EQ(z[2][2], 0.9f);
    for (int l = 1; l < 576; ++l) EXPECT_EQ(z[3 * l + 2][2], 0.0f) << l;
    // tick 13 (13 mod 13 = 0): a burst of up to six consecutive noise lines at luma 0.4.
    s.tick = 13;
    z = s.zeilen(320);
    std::vector<int> stoer;
    // The exact value 0.4 identifies a noise line: the tear's own factor is 1 - 0.2 times the
    // strength and does not come near it.
    for (int l = 0; l < 576; ++l)
        if (z[3 * l][2] == 0.4f) {
            stoer.push_back(l);
            EXPECT_EQ(z[3 * l][1], 1.2f);
        }
    // Must stop the test here, because front() and back() below are undefined on an empty vector.
    ASSERT_FALSE(stoer.empty());
    EXPECT_LE(stoer.size(), 6u);
    EXPECT_EQ(stoer.back() - stoer.front() + 1, static_cast<int>(stoer.size()));
    // A burst is shorter than six lines only when the bottom edge cuts it: a start at 573 leaves
    // 573, 574 and 575.
    EXPECT_TRUE(stoer.size() == 6u || stoer.back() == 575);
}

// The band is 28 lines high and its start moves 17 steps of 216 a tick, scaled to 576 lines and
// rounded down. At tick 38 that is 570.67, so 570, and just six lines fit before the bottom edge.
TEST(VhsEchtStufen, FarbblutenBaender) {
    NativVHSEchtFarbbluten s;
    s.tick = 38;  // 38 mod 19 = 0; start (646 mod 216 = 214) * 576 / 216 = 570, end 576
    std::vector<Vier> z = s.zeilen(100);
    for (int l = 0; l < 576; ++l) {
        if (l >= 570) {
            EXPECT_EQ(z[3 * l + 1][0], 1.3f) << l;
            EXPECT_EQ(z[3 * l][3], 2.0f) << l;
        } else {
            EXPECT_TRUE(neutral(z, l)) << l;
        }
    }
    s.tick = 20;  // 20 mod 19 = 1; start (340 mod 216 = 124) * 576 / 216 = 330: lines 330..357
    z = s.zeilen(100);
    int band = 0;
    for (int l = 0; l < 576; ++l) band += z[3 * l][3] == 2.0f;
    EXPECT_EQ(band, 28);
    EXPECT_EQ(z[3 * 330][3], 2.0f);
    EXPECT_EQ(z[3 * 357][3], 2.0f);
    s.tick = 22;  // 22 mod 19 = 3: no band
    // Comparing the whole table shows that a tick without a band leaves every record at its
    // default.
    EXPECT_EQ(s.zeilen(100), NativVHSEchtBasis::zeilenStandard());
    const NativVHSEcht::Parameter p = s.parameter();
    EXPECT_EQ(p.chromaProben, 96);
    EXPECT_EQ(p.nachziehen, 0.28f);
    EXPECT_EQ(p.chromaVersatz, 0.018f);
    EXPECT_EQ(p.saettigung, 1.25f);
}

// The burst follows the tick modulo 27: remainders 0 and 3 are inside, 4 is outside. Table and
// parameters must agree on it, so both are checked at the same tick.
TEST(VhsEchtStufen, KopierkassetteStoesse) {
    NativVHSEchtKopierkassette s;
    const int W = 360;
    for (long long t : {27LL, 30LL}) {  // 27 mod 27 = 0 and 3: bursts
        s.tick = t;
        const std::vector<Vier> z = s.zeilen(W);
        for (int l = 0; l < 528; ++l) EXPECT_TRUE(neutral(z, l)) << l;
        for (int l = 528; l < 576; ++l) {
            EXPECT_FLOAT_EQ(z[3 * l][0], float((l - 528) * (W / 45.0) / 48 + W / 90.0)) << l;
            EXPECT_EQ(z[3 * l][1], 0.2f);
        }
        EXPECT_EQ(s.parameter().kopfumschaltung, 3.5f);
    }
    s.tick = 31;  // outside the burst: nothing edited, head switching 1
    EXPECT_EQ(s.zeilen(W), NativVHSEchtBasis::zeilenStandard());
    const NativVHSEcht::Parameter p = s.parameter();
    EXPECT_EQ(p.kopfumschaltung, 1.0f);
    EXPECT_EQ(p.lumaUnschaerfe, 3.0f);
    EXPECT_EQ(p.echo, 0.13f);
    EXPECT_EQ(p.echoAbstand, 0.011f);
    EXPECT_EQ(p.knie, 0.8f);
}

TEST(VhsEchtStufen, PauseBalkenUndSprung) {
    NativVHSEchtPause s;
    s.option("saat", "31");
    s.tick = 10;  // bar at m = 80: lines 14..101, brightest at 58
    const int W = 350, H = 288;
    const NativVHSEchtPause::Plan p = s.plan(W, H);
    // The frame's generator gives the bar's shift first and the decision to jump second. The test
    // draws from it in that order, so swapping them in the stage breaks both checks.
    NativVHSSaat r = s.zufall(0);
    const double a = r.gleich(0.5, 1.0);
    EXPECT_FLOAT_EQ(p.zeilen[3 * 58][0], float(a * W / 35));
    EXPECT_FLOAT_EQ(p.zeilen[3 * 58][1], 1.0f);
    EXPECT_FLOAT_EQ(p.zeilen[3 * 58][2], 0.45f);
    EXPECT_NEAR(p.zeilen[3 * 58][3], 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(p.zeilen[3 * 58 + 1][1], 40.0f);
    EXPECT_FLOAT_EQ(p.zeilen[3 * 58 + 1][2], 0.22f);
    EXPECT_TRUE(neutral(p.zeilen, 13));
    EXPECT_TRUE(neutral(p.zeilen, 102));
    EXPECT_GT(p.zeilen[3 * 30][1], 0.0f);
    EXPECT_GT(p.zeilen[3 * 100][1], 0.0f);
    const bool sprung = r.gleich(0, 1) < 0.15;
    EXPECT_EQ(p.senkrecht != 0.0f, sprung);
    // Jumps of exactly two lines, on roughly one frame in seven, both ways.
    int auf = 0, ab = 0;
    for (long long t = 1; t <= 400; ++t) {
        s.tick = t;
        const float v = s.plan(W, H).senkrecht;
        // The jump is two lines of the 576-line table converted to picture rows: 2 * 288 / 576 = 1
        // row here. Other amounts are not allowed.
        EXPECT_TRUE(v == 0.0f || std::fabs(v) == 2.0f * H / 576.0f) << t;
        auf += v > 0;
        ab += v < 0;
    }
    // A chance of 0.15 over 400 frames gives about 60 jumps, some 30 each way. The bounds are
    // wide, and the fixed seed makes the counts the same on each run.
    EXPECT_GT(auf, 10);
    EXPECT_GT(ab, 10);
    EXPECT_LT(auf + ab, 100);
    const NativVHSEcht::Parameter q = NativVHSEchtPause::parameter(1.5f);
    EXPECT_TRUE(q.halbbild);
    EXPECT_EQ(q.senkrecht, 1.5f);
    EXPECT_EQ(q.zeitbasis, 0.0014f);
    // A reset takes a new still picture on the next frame.
    s.gehalten = true;
    s.aktivieren();
    EXPECT_FALSE(s.gehalten);
    EXPECT_EQ(s.tick, 0);
}

// Here a frame depends on the ones before it: weiter advances the tick and the stage's own state.
// Two stages with one seed must therefore be stepped equally often to stay equal.
TEST(VhsEchtStufen, SchwacherSenderFolgtSeinemGenerator) {
    NativVHSEchtSchwacherSender a, b;
    a.option("saat", "77");
    b.option("saat", "77");
    std::vector<double> staerken;
    for (int i = 0; i < 40; ++i) {
        const auto pa = a.weiter(320, 240), pb = b.weiter(320, 240);
        EXPECT_EQ(pa.zeilen, pb.zeilen);
        EXPECT_EQ(pa.staerke, pb.staerke);
        // Colour fades earlier than the picture: none up to strength 0.28, full from 0.68, and
        // half at 0.48.
        EXPECT_DOUBLE_EQ(pa.chroma, std::clamp((pa.staerke - 0.28) / 0.4, 0.0, 1.0));
        staerken.push_back(pa.staerke);
        // The noise weight runs from 0.06 at full strength to 1.01 at none, while the factor below
        // falls from 1 to just 0.2, so the picture never goes fully flat.
        EXPECT_FLOAT_EQ(pa.zeilen[3 * 100][1], float(std::pow(1 - pa.staerke, 1.6) * 0.95 + 0.06));
        EXPECT_FLOAT_EQ(pa.zeilen[3 * 100][2], float(0.8 * pa.staerke + 0.2));
    }
    EXPECT_EQ(a.tick, 40);
    EXPECT_EQ(a.zittern.size(), 576u);
    // After a reset the same history comes again.
    a.aktivieren();
    // aktivieren keeps the seed but restarts the random sequence and the fading state; otherwise
    // the strengths would go on from frame 41.
    for (int i = 0; i < 40; ++i) EXPECT_EQ(a.weiter(320, 240).staerke, staerken[i]) << i;
    // Built by hand, since parameter needs just the numbers of the plan and not its table. Going
    // from full to half strength raises the echo from 0.12 to 0.22 and the colour noise from 0.03
    // to 0.045.
    const NativVHSEchtSchwacherSender::Plan voll{{}, 1.0, 1.0, 0};
    const NativVHSEcht::Parameter p = NativVHSEchtSchwacherSender::parameter(voll);
    EXPECT_FLOAT_EQ(p.echo, 0.12f);
    EXPECT_FLOAT_EQ(p.chromaRauschen, 0.03f);
    EXPECT_EQ(p.echoAbstand, 0.04545454680919647f);
    const NativVHSEcht::Parameter schwach = NativVHSEchtSchwacherSender::parameter({{}, 0.5, 0.5, 0});
    EXPECT_FLOAT_EQ(schwach.echo, 0.22f);
    EXPECT_FLOAT_EQ(schwach.chromaRauschen, 0.045f);
}

TEST(VhsEchtStufen, SchwacherSenderRolltUndSpringtZurueck) {
    NativVHSEchtSchwacherSender s;
    s.option("saat", "5");
    // The 13 rows expected after the next step hold only if this first step leaves the roll at 0.
    s.weiter(64, 100);
    // A deep fade with the drift at its floor: strength 0, no colour, the picture rolls 0.13 H a frame.
    const auto schwaecher = [&](int hoehe) {
        s.drift = -0.3;
        s.fadeRest = 12;
        s.fadeTiefe = 0.7;
        return s.weiter(64, hoehe);
    };
    NativVHSEchtSchwacherSender::Plan p = schwaecher(100);
    EXPECT_EQ(p.staerke, 0.0);
    EXPECT_EQ(p.chroma, 0.0);
    EXPECT_NEAR(p.senkrecht, 13.0f, 1e-4);
    for (int l = 0; l < 576; ++l) {
        // The bar begins at the seam of the rolled picture and is a fourteenth of the height tall.
        // Both ends are rounded down in table lines, the second one exclusive, which gives 42
        // lines.
        const bool balken = l >= 74 && l < 116;  // 0.13 * 576 = 74.9, (100 / 14 + 13) / 100 * 576 = 116.0
        EXPECT_EQ(p.zeilen[3 * l][2] == 0.15f, balken) << l;
        EXPECT_EQ(p.zeilen[3 * l][3], 0.0f);
        if (balken) {
            EXPECT_EQ(p.zeilen[3 * l + 1][2], 0.0f);
        }
    }
    p = schwaecher(100);
    EXPECT_NEAR(p.senkrecht, 26.0f, 1e-4);
    // Four rows or fewer never roll, though the roll accumulates.
    p = schwaecher(4);
    EXPECT_EQ(p.senkrecht, 0.0f);
    // The roll was 26 after two frames at height 100; this frame adds 0.13 * 4 = 0.52 although
    // nothing is shown.
    EXPECT_GT(s.rollen, 26.0);
    // A strong signal puts the picture back in place.
    s.drift = 0.3;
    s.fadeRest = 0;
    p = s.weiter(64, 100);
    // The strength still depends on the generator, so the test first makes sure that the signal is
    // strong; without that, the two checks below would mean nothing.
    ASSERT_GE(p.staerke, 0.18);
    EXPECT_EQ(p.senkrecht, 0.0f);
    EXPECT_EQ(s.rollen, 0.0);
}

TEST(VhsEchtStufen, BandsalatZyklus) {
    // The intensity over one cycle: 0 up to 0.3, then a rise with exponent 1.5 to 1 at 0.75, then
    // a straight fall to 0 at 0.87. At 0.525 half the rise is done, and 0.5 to the power 1.5 is
    // 0.3536.
    const struct {
        double s;
        float e;
    } faelle[] = {{0.0, 0}, {0.29, 0}, {0.3, 0}, {0.525, 0.35355339f}, {0.75, 1}, {0.81, 0.5f}, {0.87, 0}, {0.95, 0}};
    for (const auto& f : faelle) EXPECT_NEAR(NativVHSEchtBandsalat::intensitaet(f.s), f.e, 1e-6) << f.s;
    NativVHSEchtBandsalat s;
    s.option("saat", "12");
    s.tick = 225;  // s = 0.75: full intensity, six torn double lines
    NativVHSEchtBandsalat::Plan p = s.plan(300);
    EXPECT_FALSE(p.blau);
    EXPECT_EQ(p.staerke, 1.0f);
    int gerissen = 0;
    for (int l = 0; l < 576; ++l) {
        if (p.zeilen[3 * l + 2][2] == 1.0f) {
            ++gerissen;
            // A torn piece is a third of the line long but ends at the right edge: a start of 0.8
            // leaves a length of 0.2.
            EXPECT_NEAR(p.zeilen[3 * l + 2][1] - p.zeilen[3 * l + 2][0],
                        std::min(1.0f / 3.0f, 1.0f - p.zeilen[3 * l + 2][0]), 1e-6);
            EXPECT_GE(p.zeilen[3 * l][0], 3.0f - 1e-4f);
        }
        const double T = 0.12 * 225;
        EXPECT_NEAR(p.zeilen[3 * l + 1][0], std::sin(0.01875 * l + 1.3 * T) * 0.9, 1e-5);
    }
    // Six pairs make at most 12 lines. Pairs may overlap, so fewer can remain.
    EXPECT_GE(gerissen, 7);
    EXPECT_LE(gerissen, 12);
    EXPECT_NEAR(p.welle[2], 1 - 0.18 * (0.5 * std::sin(0.7 * 27.0) + 0.5), 1e-6);
    const NativVHSEcht::Parameter q = NativVHSEchtBandsalat::parameter(1.0f);
    EXPECT_EQ(q.kopfumschaltung, 2.0f);
    EXPECT_FLOAT_EQ(q.dropouts, 0.0054f);
    EXPECT_FLOAT_EQ(q.lumaRauschen, 0.036f);
    EXPECT_FLOAT_EQ(q.zeitbasis, 0.0059f);
    // Blue screens fall only on ticks 187..224 of the cycle; calm frames carry no table.
    int blau = 0;
    for (long long t = 1; t <= 300; ++t) {
        s.tick = t;
        p = s.plan(300);
        if (p.blau) {
            ++blau;
            EXPECT_TRUE(t >= 187 && t <= 224) << t;
        }
        // These limits are the intensity's zeros on a cycle of 300 ticks: 90 / 300 = 0.3 and 261 /
        // 300 = 0.87. An empty table is part of the contract, so code using a plan must not index
        // it unchecked.
        if (t < 90 || t >= 261) {
            EXPECT_TRUE(p.zeilen.empty()) << t;
        }
    }
    // The window has 38 ticks and just some of them are blue, so neither a constant blue screen
    // nor a missing one passes.
    EXPECT_GT(blau, 3);
    EXPECT_LT(blau, 30);
}

TEST(VhsEchtStufen, VorspulenBaender) {
    NativVHSEchtVorspulen s;
    s.option("saat", "3");
    // The direction changes every 150 ticks; the pairs sit on both sides of each change.
    const struct {
        long long tick;
        bool vor;
    } phasen[] = {{1, true}, {149, true}, {150, false}, {299, false}, {300, true}};
    for (const auto& f : phasen) {
        s.tick = f.tick;
        EXPECT_EQ(s.vorwaerts(), f.vor) << f.tick;
    }
    const int W = 384;
    s.tick = 10;  // forward, three bands; p0 = 16, the first centred on line 131
    std::vector<Vier> z = s.zeilen(W);
    NativVHSSaat g = s.zufall(0);
    // One shift of at most W / 8 = 48 is drawn for the whole band, before any per-line value.
    const double sh = g.gleich(-1, 1) * W * 0.125;
    // Uses up the draws of the 36 lines above the centre. At the centre the squared cosine is 1,
    // so the next draw is the strength itself.
    for (int i = -36; i < 0; ++i) g.gleich(0.85, 1);
    const double h = g.gleich(0.85, 1);
    EXPECT_FLOAT_EQ(z[3 * 131][0], float(sh * h));
    EXPECT_FLOAT_EQ(z[3 * 131][1], float(h));
    EXPECT_FLOAT_EQ(z[3 * 131][2], float((1 - 0.65 * h) * 1.15));
    EXPECT_FLOAT_EQ(z[3 * 131][3], float(1 - h));
    EXPECT_FLOAT_EQ(z[3 * 131 + 1][1], float(60 * h));
    // The cosine of a rounded pi / 2 is tiny but not exactly 0, hence a threshold instead of a
    // comparison with 0. The same threshold decides below which lines count as part of a band.
    EXPECT_LT(z[3 * 131 - 3 * 36][1], 1e-12f);  // the band's edge: cos(pi / 2)^2
    int zeilenImBand = 0;
    for (int l = 0; l < 576; ++l) zeilenImBand += z[3 * l][1] > 1e-12f;
    // A band reaches 36 lines either way but is zero at both ends, which leaves offsets -35 to 35,
    // or 71 lines. The full sum also shows that the three bands do not overlap.
    EXPECT_EQ(zeilenImBand, 3 * 71);
    EXPECT_EQ(z[3 * 60][2], 1.15f);  // outside the bands: contrast only
    EXPECT_EQ(z[3 * 60 + 1][2], -0.04f);
    EXPECT_EQ(z[3 * 60][3], 1.0f);
    // tick 255 rewinds with two bands; the first is centred on line 4 and wraps to the bottom.
    s.tick = 255;
    z = s.zeilen(W);
    zeilenImBand = 0;
    for (int l = 0; l < 576; ++l) zeilenImBand += z[3 * l][1] > 1e-12f;
    EXPECT_EQ(zeilenImBand, 2 * 71);
    EXPECT_GT(z[3 * 560][1], 0.0f);
    EXPECT_GT(z[3 * 4][1], 0.8f);
    EXPECT_EQ(z[3 * 45][1], 0.0f);
    EXPECT_EQ(z[3 * 500][1], 0.0f);
    EXPECT_EQ(NativVHSEchtVorspulen::parameter().kopfumschaltung, 2.0f);
    EXPECT_EQ(NativVHSEchtVorspulen::parameter().saettigung, 0.8f);
}

TEST(VhsEchtStufen, UeberspieltKantenUndFeld) {
    NativVHSEchtUeberspielt s(&NativVHSUeberspielt::kubisch);
    s.option("saat", "17");
    const std::vector<float> r = s.raster();
    ASSERT_EQ(r.size(), 108u);
    for (float x : r) EXPECT_TRUE(x >= 0 && x < 1);
    // The raster has a generator of its own, made from the seed and not from the tick. The
    // unsigned product may wrap, which is well defined.
    NativVHSSaat q((uint64_t{17} * 0x2545F4914F6CDD1Dull) ^ 0x51u);
    EXPECT_EQ(r[0], float(q.gleich(0, 1)));
    s.option("saat", "18");
    EXPECT_NE(s.raster(), r);
    // A field that is dark above and bright below line 571 of the frame: one edge, at 570.
    s.tick = 100;
    const int scroll = 186;  // 0.7 * 100 * 576 / 216 = 186.7
    // The field is 64 wide and twice the 576 lines high, so scroll + j stays inside it: at most
    // 186 + 575 = 761 here.
    s.feld.assign(64 * 1152, 0.0f);
    for (int j = 571; j < 576; ++j)
        for (int x = 0; x < 64; ++x) s.feld[static_cast<size_t>(scroll + j) * 64 + x] = 1.0f;
    const int W = 320;
    NativVHSEchtUeberspielt::Plan p = s.plan(W);
    EXPECT_EQ(p.satz[1], float(scroll));
    EXPECT_FLOAT_EQ(p.satz[2], 0.62f - 0.22f * (0.5f * std::sin(2.1f) + 0.5f));
    EXPECT_EQ(p.satz[3], 100.0f);
    // An edge is named after the last line before the change: 570 is dark and 571 bright.
    ASSERT_EQ(p.kanten, std::vector<int>{570});
    NativVHSSaat g = s.zufall(0);
    // One normal value per line is drawn before anything about the edges, so this loop also brings
    // the generator to the right place for the two draws that follow.
    for (int j = 0; j < 576; ++j) EXPECT_FLOAT_EQ(p.zeilen[3 * j + 1][3], float(0.03 * normalWert(g))) << j;
    const double a = g.gleich(0, 0.4), b = g.gleich(0.6, 1);  // no shuffle drawn
    EXPECT_EQ(p.zeilen[3 * 570 + 2], (Vier{float(a), float(b), 0.5f, 0}));
    EXPECT_FLOAT_EQ(p.zeilen[3 * 570 + 1][2], 0.137f);
    // The shift of 320 / 40 = 8 begins on the edge line and holds to the bottom of the picture.
    for (int l = 0; l < 576; ++l) EXPECT_EQ(p.zeilen[3 * l][0], l >= 570 ? W / 40.0f : 0.0f) << l;
    // Stripes: many edges, three kept, each a real edge, each torn.
    for (int j = 0; j < 1152; ++j)
        for (int x = 0; x < 64; ++x) s.feld[static_cast<size_t>(j) * 64 + x] = (j / 20) % 2 ? 1.0f : 0.0f;
    p = s.plan(W);
    ASSERT_EQ(p.kanten.size(), 3u);
    for (const int k : p.kanten) {
        EXPECT_TRUE((scroll + k) % 20 == 19) << k;
        EXPECT_EQ(p.zeilen[3 * k + 2][2], 0.5f);
        // At least, not exactly: a shift reaches from its edge to the bottom, so a later edge can
        // lie within the range of an earlier one.
        EXPECT_GE(p.zeilen[3 * k][0], W / 40.0f);
    }
}

TEST(VhsEchtStufen, CamcorderUhrNurMitEndlicherZahl) {
    NativVHSEchtCamcorder s;
    s.option("saat", "7");
    s.option("uhr", "86400.5");
    // Calling an empty std::function would throw, so the test stops here if the option set no
    // clock.
    ASSERT_TRUE(s.jetzt);
    EXPECT_EQ(s.jetzt(), 86400.5);
    // Garbage and non-finite values keep the clock; they go to the base, which ignores "uhr".
    for (const char* w : {"nan", "inf", "-inf", "1e400", " 5", "5 ", "abc", ""}) {
        // A nonzero tick makes a reset visible: a rejected clock value must not restart the stage
        // or change its seed.
        s.tick = 3;
        s.option("uhr", w);
        EXPECT_EQ(s.jetzt(), 86400.5) << w;
        EXPECT_EQ(s.saat, 7u) << w;
        EXPECT_EQ(s.tick, 3) << w;
    }
    s.option("uhr", "-3600");
    EXPECT_EQ(s.jetzt(), -3600.0);
    // Seeds wrap at 1048576, which is 2 to the power 20, so 1048577 becomes 1.
    s.option("saat", "1048577");  // still the base's own options
    EXPECT_EQ(s.saat, 1u);
    s.option("stufe", "Echt");
    EXPECT_TRUE(s.an);
}

TEST(VhsEchtStufen, CamcorderTexteUndZeitzone) {
    std::tm t{};
    const std::time_t null = 0;
    gmtime_r(&null, &t);
    // The year shown is fixed: a date in 1970 and one in 2023 both read 1994, while month and day
    // are real.
    EXPECT_EQ(NativVHSEchtCamcorder::datumText(t), "JAN 01 1994");
    EXPECT_EQ(NativVHSEchtCamcorder::uhrText(t), "00:00:00");
    const std::time_t spaeter = 1700000000;  // 2023-11-14 22:13:20 UTC
    gmtime_r(&spaeter, &t);
    EXPECT_EQ(NativVHSEchtCamcorder::datumText(t), "NOV 14 1994");
    EXPECT_EQ(NativVHSEchtCamcorder::uhrText(t), "22:13:20");
    // In UTC the moment 0 is midnight; fractions of a second count down; huge values stay in the calendar.
    const char* alt = std::getenv("TZ");
    // Copied because the pointer from getenv may no longer be valid after setenv.
    const std::string altWert = alt ? alt : "";
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(NativVHSEchtCamcorder::uhrText(NativVHSEchtCamcorder::zeitpunkt(0.0)), "00:00:00");
    // Half a second before 0 must round down to -1; cutting off the fraction would give 00:00:00
    // on the wrong day.
    EXPECT_EQ(NativVHSEchtCamcorder::uhrText(NativVHSEchtCamcorder::zeitpunkt(-0.5)), "23:59:59");
    EXPECT_EQ(NativVHSEchtCamcorder::datumText(NativVHSEchtCamcorder::zeitpunkt(-0.5)), "DEC 31 1994");
    // 1e300 fits no time_t, and converting it directly would be undefined, so the value has to be
    // limited first.
    const std::tm fern = NativVHSEchtCamcorder::zeitpunkt(1e300);
    EXPECT_GT(fern.tm_year, 1000000);
    // The time zone belongs to the whole process and must be put back for later tests. An unset
    // variable is not the same as an empty one, hence the two branches. Nothing above may leave
    // the test early, which is why no ASSERT is used after the change.
    if (alt) {
        setenv("TZ", altWert.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST(VhsEchtStufen, CamcorderFokusUndSatz) {
    NativVHSEchtCamcorder s;
    s.option("saat", "99");
    std::vector<Vier> p = s.satz(640);
    EXPECT_EQ(p[0], (Vier{0.01f, 1, 0, 0}));  // sharp: one tap
    // The second blur has a width of 640 / 90 * 0.25 = 1.78 and a reach of three times that,
    // rounded up: 5.33 becomes 6.
    EXPECT_FLOAT_EQ(p[1][0], 640 / 90.0f * 0.25f);
    EXPECT_EQ(p[1][1], 1.0f);
    EXPECT_EQ(p[1][2], 6.0f);
    EXPECT_EQ(p[2], (Vier{576, 0, 0, 0}));
    s.tick = 60;
    s.fokusSchritt();
    NativVHSSaat g = s.zufall(0);
    const double ziel = g.gleich(0.8, 1.8);
    EXPECT_EQ(s.fokusZiel, ziel);
    // Each step covers a fifth of the distance left to the target, so fokusSchritt must run once
    // per tick.
    EXPECT_DOUBLE_EQ(s.fokus, 0.2 * ziel);
    // After 25 steps in all, 0.8 to the power 25 = 0.0038 of the way is left, at most 0.007 for a
    // target of 1.8, within the tolerance below.
    for (s.tick = 61; s.tick < 85; ++s.tick) s.fokusSchritt();
    EXPECT_NEAR(s.fokus, ziel, 0.01);
    p = s.satz(384);
    EXPECT_NEAR(p[0][0], s.fokus, 1e-6);  // sigma = fokus x W / 384
    EXPECT_EQ(p[0][1], 1.0f);
    EXPECT_EQ(p[0][2], std::ceil(3 * p[0][0]));
    // The target drawn at tick 60 ends after 25 ticks. Just the target drops to 0 at once; the
    // focus follows step by step.
    s.tick = 85;
    s.fokusSchritt();
    EXPECT_EQ(s.fokusZiel, 0.0);
    // The flag reaches the shader record as 1 only when a previous picture exists, and a reset has
    // to clear it together with the focus.
    s.hatVorher = true;
    EXPECT_EQ(s.satz(384)[2][1], 1.0f);
    s.aktivieren();
    EXPECT_FALSE(s.hatVorher);
    EXPECT_EQ(s.fokus, 0.0);
    EXPECT_EQ(s.fokusZiel, 0.0);
    const NativVHSEcht::Parameter q = NativVHSEchtCamcorder::parameter();
    EXPECT_EQ(q.peaking, 0.7f);
    EXPECT_EQ(q.lumaRauschen, 0.014f);
    EXPECT_EQ(q.dropouts, 0.0003f);
}

// The blur width is W / 160 but at least 1. The window is 8 * width + 1, rounded and made odd, and
// the record holds half of it: W = 100 would give 0.625, is raised to 1, and yields 9 and then 4.
TEST(VhsEchtStufen, VerschimmeltWeichzeichnung) {
    NativVHSEchtVerschimmelt s({});
    s.tick = 5;
    EXPECT_EQ(s.satz(384), (Vier{5, 2.4f, 10, 0}));  // round(20.2) = 20, odd 21, div 2
    EXPECT_EQ(s.satz(100), (Vier{5, 1, 4, 0}));      // sigma at least 1: 9 div 2
    s.tick = 125;
    EXPECT_EQ(s.satz(240)[0], 5.0f);  // the animation repeats every 120 frames
    EXPECT_EQ(s.satz(240)[2], 6.0f);  // 8 x 1.5 + 1 = 13
    const NativVHSEcht::Parameter p = NativVHSEchtVerschimmelt::parameter();
    EXPECT_EQ(p.maskenSchritt, 0.006f);
    EXPECT_EQ(p.saettigung, 0.72f);
    EXPECT_EQ(p.dropouts, 0.002f);
    EXPECT_EQ(p.farbphase, 0.08f);
}
