// The shape-shifter's CPU side: static points, the seeded point matching,
// the loop, the blend weights, the analysis of the second pose (faked
// vision) and the caption layout.

#include <gtest/gtest.h>

#include <cmath>

#include "NativFluidVerwandlung.h"
#include "VwFormwandlerZustand.h"
#include "VwTestHilfen.h"
#include "VwZufall.h"

namespace {

using Z = VwFormwandlerZustand;

// A mask of b x h with the first `anzahl` pixels (row order) set.
std::vector<uint8_t> ersteN(int b, int h, int anzahl) {
    // The count must not exceed b * h, because the loop writes without a bounds check; the largest
    // case here sets 12000 of 20000 pixels.
    std::vector<uint8_t> m(size_t(b) * h, 0);
    for (int i = 0; i < anzahl; ++i) m[size_t(i)] = 1;
    return m;
}

// Rounds to the nearest pixel, so a point jittered by up to half a pixel still maps to the pixel
// it was drawn from. The range checks come before the index, so points beyond the edge count as
// outside.
bool inMaske(const std::vector<uint8_t>& m, int b, int h, float x, float y) {
    const int xi = int(std::lround(x)), yi = int(std::lround(y));
    return xi >= 0 && yi >= 0 && xi < b && yi < h && m[size_t(yi) * b + xi] != 0;
}

}  // namespace

TEST(FormwandlerZustand, StatischeFormNimmtJedesKtePixel) {
    const int b = 200, h = 100;
    struct Fall {
        int pixel, punkte;
    };
    // The step k comes from an integer division: 12000 pixels give k = 2 and 6000 points, but 9000
    // give k = 1 and keep all 9000. So 6000 is no upper limit for the static form.
    for (const Fall f : {Fall{12000, 6000}, Fall{9000, 9000}, Fall{100, 100}, Fall{6000, 6000}, Fall{0, 0}}) {
        const auto z = Z::statisch(ersteN(b, h, f.pixel), b, h);
        ASSERT_EQ(int(z.p0.size()), f.punkte) << f.pixel;
        ASSERT_EQ(z.p1.size(), z.p0.size());
        // With no points, size() - 1 below would wrap around to a huge index.
        if (f.punkte == 0) continue;
        const size_t k = f.pixel >= 6000 ? size_t(f.pixel / 6000) : 1;
        for (size_t i : {size_t(0), size_t(1), z.p0.size() - 1}) {
            // The set pixels are the first ones in row order, so point i sits at picture index i *
            // k. For 12000 pixels the last point is 5999 * 2 = 11998, which is x = 198, y = 59.
            const float x = float((i * k) % b), y = float((i * k) / b);
            // Start and target are the same place, and delay, phases and amplitude are zero, so
            // the static form has no motion of its own.
            EXPECT_EQ(z.p0[i], (std::array<float, 4>{x, y, x, y}));
            EXPECT_EQ(z.p1[i], (std::array<float, 4>{0, 0, 0, 0}));
        }
    }
}

TEST(FormwandlerZustand, ZufallBeginntBeimFestenZustand) {
    // Pins the generator's state for seed 31. The matching test below replays draws from that
    // seed, so a changed seeding shows up here first.
    EXPECT_EQ(VwZufall::ausSaat(31).s, 0x8BE3A31243B9E6A4ULL);
}

TEST(FormwandlerZustand, ZuordnungFestUndInDenMasken) {
    const int b = 96, h = 80;
    const auto erst = vwtest::rechteckMaske(b, h, 30, 10, 60, 70);
    const auto zweit = vwtest::rechteckMaske(b, h, 40, 15, 70, 75);  // moved by (10, 5)
    // The box is x, y, width, height, while the masks above are given by corners with the far one
    // exclusive: 60 - 30 = 30 wide, 70 - 10 = 60 high, 1800 pixels.
    const VwCV::Kasten rahmen{30, 10, 30, 60};
    const auto a = Z::zuordnen(erst, zweit, b, h, rahmen);
    const auto wieder = Z::zuordnen(erst, zweit, b, h, rahmen);
    ASSERT_EQ(a.p0.size(), 6000u);
    ASSERT_EQ(a.p1.size(), 6000u);
    EXPECT_EQ(a.p0, wieder.p0);
    EXPECT_EQ(a.p1, wieder.p1);
    EXPECT_FLOAT_EQ(a.sag, 0.08f * 60.0f);

    // The first point: the first of 6000 index draws over the 1800 person
    // pixels, jittered by the draws that follow all the choices.
    // Fewer person pixels than samples: index draws with repetition.
    VwZufall z2 = VwZufall::ausSaat(31);
    // Pixels are numbered row by row inside the 30 wide rectangle: index 65 would be x = 30 + 5
    // and y = 10 + 2.
    const auto i0 = z2.ganz(1800);
    // The other 5999 choices must be drawn and thrown away to reach the jitter, where x is drawn
    // before y. Reordering draws in the matching breaks this replay.
    for (int i = 1; i < 6000; ++i) z2.ganz(1800);
    const float x0 = float(30 + i0 % 30) + z2.gleich(-0.5f, 0.5f);
    const float y0 = float(10 + i0 / 30) + z2.gleich(-0.5f, 0.5f);
    EXPECT_FLOAT_EQ(a.p0[0][0], x0);
    EXPECT_FLOAT_EQ(a.p0[0][1], y0);

    double dx = 0, dy = 0;
    int draussen = 0;
    for (size_t i = 0; i < a.p0.size(); ++i) {
        const auto& p = a.p0[i];
        EXPECT_TRUE(inMaske(erst, b, h, p[0], p[1]));
        // Targets outside the second mask are counted instead of failing at once; the limit below
        // tolerates fewer than 300 of 6000, or 5 %.
        if (!inMaske(zweit, b, h, p[2], p[3])) ++draussen;
        dx += p[2] - p[0];
        dy += p[3] - p[1];
        // Delays from the height in the box, phases and amplitudes in range.
        const float hoch = std::clamp((p[1] - 10.0f) / 60.0f, 0.0f, 1.0f);
        // The delay is a height part plus a random part of up to 0.08. At y = 40 hoch is 0.5, so
        // it lies between 0.125 and 0.205; the small margin absorbs float rounding.
        EXPECT_GE(a.p1[i][0], 0.25f * hoch - 1e-6f);
        EXPECT_LE(a.p1[i][0], 0.25f * hoch + 0.08f + 1e-6f);
        EXPECT_GE(a.p1[i][1], 0.0f);
        EXPECT_LT(a.p1[i][1], 2.0f * 3.1415926f);
        EXPECT_GE(a.p1[i][2], 0.0f);
        EXPECT_LT(a.p1[i][2], 2.0f * 3.1415926f);
        EXPECT_GE(a.p1[i][3], 0.01f * 30.0f - 1e-5f);
        EXPECT_LE(a.p1[i][3], 0.04f * 30.0f + 1e-5f);
    }
    // The transport carries the first rectangle onto the second.
    EXPECT_NEAR(dx / 6000.0, 10.0, 0.5);
    // Single points may land anywhere in the target, so only the mean shift is compared with the
    // offset between the rectangles.
    EXPECT_NEAR(dy / 6000.0, 5.0, 0.5);
    EXPECT_LT(draussen, 300);
}

TEST(FormwandlerZustand, VerzoegerungVonObenNachUnten) {
    const int b = 64, h = 64;
    const auto m = vwtest::rechteckMaske(b, h, 2, 2, 62, 62);
    // The mask reaches from row 2 to 61 but the box only from 20 to 40, so points beyond the box
    // test the clamping of the height.
    const VwCV::Kasten rahmen{2, 20, 60, 20};  // a box in the middle: above it 0, below it 0.25
    const auto a = Z::zuordnen(m, m, b, h, rahmen);
    ASSERT_EQ(a.p0.size(), 6000u);
    int oben = 0, unten = 0;
    for (size_t i = 0; i < a.p0.size(); ++i) {
        if (a.p0[i][1] <= 20.0f) {
            ++oben;
            EXPECT_LE(a.p1[i][0], 0.08f + 1e-6f);
        }
        if (a.p0[i][1] >= 40.0f) {
            ++unten;
            EXPECT_GE(a.p1[i][0], 0.25f - 1e-6f);
            EXPECT_LE(a.p1[i][0], 0.33f + 1e-6f);
        }
    }
    // Makes sure both branches above really checked points; otherwise the test could pass without
    // comparing any delay.
    EXPECT_GT(oben, 100);
    EXPECT_GT(unten, 100);
    // Without a person on either side there is nothing to match.
    EXPECT_TRUE(Z::zuordnen(std::vector<uint8_t>(size_t(b) * h, 0), m, b, h, rahmen).p0.empty());
    EXPECT_TRUE(Z::zuordnen(m, std::vector<uint8_t>(size_t(b) * h, 0), b, h, rahmen).p0.empty());
}

TEST(FormwandlerZustand, SchleifeUndGewichte) {
    // The loop lasts 16 s. At 12.75 it is 4.75 s past the hold that ends at 8, so 6.5 - 4.75 =
    // 1.75; 17.5 is 1.5 s into the second round.
    const std::pair<double, double> tabelle[] = {{1.5, 1.5}, {5, 5},   {7, 6.5}, {8, 6.5},
                                                 {12.75, 1.75}, {15, 0}, {16, 0}, {17.5, 1.5}};
    for (const auto& [r, g] : tabelle) EXPECT_NEAR(Z::schleifenG(r), g, 1e-9) << r;
    // Negative times must wrap as well: -0.5 + 16 = 15.5. A bare fmod would keep the sign.
    EXPECT_NEAR(Z::schleifenG(-0.5), Z::schleifenG(15.5), 1e-9);

    const auto null = Z::gewichte(0.0);
    EXPECT_EQ(null, (std::array<float, 4>{0, 0, 0, 0}));
    const auto chrom = Z::gewichte(1.5);
    EXPECT_EQ(chrom, (std::array<float, 4>{0, 1, 0, 1}));
    // The first weight is 0 at g = 1.5, half at 3.25 and 1 at 6.5.
    EXPECT_FLOAT_EQ(Z::gewichte(3.25)[0], 0.5f);
    const auto ende = Z::gewichte(6.5);
    EXPECT_EQ(ende[0], 1.0f);
    EXPECT_EQ(ende[2], 1.0f);
}

TEST(FormwandlerZustand, ParameterRecord) {
    // Half of 6 would be 3, yet 4 is expected, the lower limit of the grid. The 36 pixels make 36
    // / 4 = 9 cells, hence 100 / 9 points per cell.
    const auto P = NativFluidVerwandlung::formParam(6, 6, 0.25f, 100, 36, 2.0f);
    EXPECT_EQ(P.gw, 4);
    EXPECT_EQ(P.gh, 4);
    EXPECT_FLOAT_EQ(P.erwartet, 100.0f / 9.0f);
    // Here 2 / 4 would be half a cell and give 12000; the expected 6000 shows that the divisor
    // does not fall below 1.
    const auto Q = NativFluidVerwandlung::formParam(512, 384, 1.0f, 6000, 2, 0.0f);
    EXPECT_EQ(Q.gw, 256);
    EXPECT_EQ(Q.gh, 192);
    EXPECT_FLOAT_EQ(Q.erwartet, 6000.0f);
    const auto B = NativFluidVerwandlung::formBild(1.5, VwCV::Kasten{3, 4, 5, 6}, 40, 30, 27);
    EXPECT_EQ(B.mm, 1.0f);
    EXPECT_EQ(B.reveal, 1.0f);
    EXPECT_EQ(B.art, 0);
    EXPECT_EQ(B.n, 0);
    EXPECT_EQ(B.sx, 1.0f);
    EXPECT_EQ(B.gw2, 1);
    EXPECT_EQ(B.soft, 0.0f);  // before the melt start of 1.7
    EXPECT_EQ(B.bodenPx, 27.0f);
}

TEST(FormwandlerZustand, AnalyseDerZweitenPose) {
    const int b = 48, h = 40;
    const auto rgb = vwtest::szenenRGB(b, h);
    const auto fest = vwtest::rechteckMaske(b, h, 18, 5, 30, 36);
    std::vector<uint8_t> fest01(fest.size());
    // Brings the mask to 0 and 1, whatever nonzero value the helper writes.
    for (size_t i = 0; i < fest.size(); ++i) fest01[i] = fest[i] ? 1 : 0;
    const VwCV::Kasten rahmen{18, 5, 12, 31};
    int gefragt = 0;
    bool mitNiemand = false;
    VwVision::Portrait p;
    // Deliberately another rectangle than the first pose, so the box checked below can only come
    // from the vision's mask.
    p.maske = vwtest::rechteckMaske(b, h, 14, 6, 26, 36);
    VwDienste::Portrait person = [&](const std::vector<uint8_t>&, int, int, bool n) {
        ++gefragt;
        mitNiemand = n;
        return VwVision::Ergebnis::person(p);
    };
    const auto e = Z::analysieren(rgb, b, h, fest01, rahmen, person);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(gefragt, 1);
    EXPECT_TRUE(mitNiemand);
    EXPECT_EQ(e->vorbereitung.szene, rgb);
    EXPECT_EQ(e->vorbereitung.rahmen, (VwCV::Kasten{14, 6, 12, 30}));
    EXPECT_EQ(e->vorbereitung.tiefe.b, b);  // the relief was filled
    EXPECT_EQ(e->vorbereitung.tiefe.h, h);
    EXPECT_EQ(e->vorbereitung.hintergrund.pixel(), 1u);
    EXPECT_EQ(e->p0.size(), 6000u);
    // The sag follows the height of the first pose's box, 31, and not the 30 of the new one.
    EXPECT_FLOAT_EQ(e->sag, 0.08f * 31.0f);
    // Nobody, a failure, or too small a mask: an empty delivery.
    EXPECT_EQ(Z::analysieren(rgb, b, h, fest01, rahmen,
                             [](const std::vector<uint8_t>&, int, int, bool) { return VwVision::Ergebnis::niemand(); }),
              nullptr);
    // A vision failure is treated like nobody here, whereas the base preparation falls back to a
    // contrast contour.
    EXPECT_EQ(Z::analysieren(rgb, b, h, fest01, rahmen,
                             [](const std::vector<uint8_t>&, int, int, bool) { return VwVision::Ergebnis::fehler(); }),
              nullptr);
    VwVision::Portrait klein;
    // Only 4 of 1920 pixels, about 0.2 % of the picture.
    klein.maske = vwtest::rechteckMaske(b, h, 0, 0, 2, 2);
    EXPECT_EQ(Z::analysieren(rgb, b, h, fest01, rahmen,
                             [&](const std::vector<uint8_t>&, int, int, bool) { return VwVision::Ergebnis::person(klein); }),
              nullptr);
}

TEST(FormwandlerZustand, BeschriftungsLage) {
    const auto gross = Z::beschriftungLage(1280, 512, 288);
    EXPECT_NEAR(gross.sc, 512.0 / 520.0 * 1.4, 1e-12);
    EXPECT_NEAR(gross.a, 2.5, 1e-12);
    // The size is 30 * sc * a: 30 * 1.378 * 2.5 = 103.4, where a = 1280 / 512 takes the working
    // size to the output.
    EXPECT_NEAR(gross.groesse, 103.4, 0.05);
    EXPECT_NEAR(gross.linie, 5.9, 0.01);
    EXPECT_NEAR(gross.grundlinie, 183.3, 0.05);
    const auto klein = Z::beschriftungLage(640, 384, 288);
    EXPECT_NEAR(klein.sc, 1.034, 0.001);
    EXPECT_NEAR(klein.groesse, 51.7, 0.05);
    // Small working pictures keep half the scale.
    EXPECT_NEAR(Z::beschriftungLage(100, 100, 80).sc, 0.7, 1e-12);
    EXPECT_EQ(Z::beschriftungText(3), "Neue Pose! 3");
}

TEST(FormwandlerZustand, BeschriftungZentriertUeberDerGrundlinie) {
    const int w = 320, h = 240;
    const auto bild = Z::beschriftung(w, h, 256, 192, 2);
    ASSERT_TRUE(bild);
    const auto l = Z::beschriftungLage(w, 256, 192);
    // The bounds start inverted, so a caption without any solid pixel leaves rechts at -1 and
    // stops at the assertion after the loop.
    int links = w, rechts = -1, oben = h, unten = -1, weiss = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = bild->pixel(x, y);
            ASSERT_LE(p[0], p[3]);  // premultiplied
            // Faint edge pixels are left out, so the bounds describe the solid lettering.
            if (p[3] < 128) continue;
            links = std::min(links, x);
            rechts = std::max(rechts, x);
            oben = std::min(oben, y);
            unten = std::max(unten, y);
            if (p[0] > 200) ++weiss;
        }
    ASSERT_GE(rechts, 0);
    EXPECT_GT(weiss, 100);
    // Centred, from about a cap height above the baseline down to it.
    EXPECT_NEAR((links + rechts) / 2.0, w / 2.0, 3.0);
    EXPECT_NEAR(unten, l.grundlinie, 3.0);
    // With sc = 0.7 and a = 1.25 the size is 26.25, so the top must lie between about 13 and 26
    // pixels above the baseline.
    EXPECT_GT(oben, l.grundlinie - l.groesse);
    EXPECT_LT(oben, l.grundlinie - 0.5 * l.groesse);
}
