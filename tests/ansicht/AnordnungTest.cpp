/*
 * Checks the frames computed from a window size, the bar width and the two switches for meter and
 * video against fixed expected values. Each table row builds its expected record with erwartet(),
 * and vergleiche() compares it field by field with the computed one under the row's name. The rows
 * cover both arrangements, with the controls in a column between the tiles or in a row below them,
 * and the sizes at which one gives way to the other. Further tests cover sizes that are not finite
 * and the equality on which the comparisons rest.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <type_traits>

#include "Anordnung.h"

// Found by gtest through the type's namespace, so failures show the frame.
static void PrintTo(const Anordnung::Rechteck& r, std::ostream* o) {
    *o << "(" << r.x << ", " << r.y << ", " << r.breite << ", " << r.hoehe << ")";
}

namespace {

using R = Anordnung::Rechteck;
constexpr double kLeiste = 180;

// Nothing in the record owns memory, so building one cannot allocate.
static_assert(std::is_trivially_copyable_v<Anordnung>);
static_assert(std::is_nothrow_constructible_v<Anordnung, double, double, double, bool, bool>);

// The three optional frames default to absent, so a row that leaves them out demands that the
// layout has none, not that they are empty rectangles.
Anordnung erwartet(double seite, bool imSpalt, double links, double rechts, double oben, R pegel, R fader, R leiste,
                   std::optional<R> lampen = {}, std::optional<R> video = {}, std::optional<R> regler = {}) {
    Anordnung a;
    a.seite = seite;
    a.imSpalt = imSpalt;
    a.links = links;
    a.rechts = rechts;
    a.oben = oben;
    a.pegel = pegel;
    a.fader = fader;
    a.leisteRahmen = leiste;
    a.lampen = lampen;
    a.video = video;
    a.videoRegler = regler;
    return a;
}

// Comparisons are exact, without tolerance; the expected values are whole or half pixels, which a
// double holds exactly. The single fields come first so a failure names the wrong one, and the
// last check ties them to the record's own operator==.
void vergleiche(const Anordnung& ist, const Anordnung& soll, const char* fall) {
    SCOPED_TRACE(fall);
    EXPECT_EQ(ist.seite, soll.seite);
    EXPECT_EQ(ist.imSpalt, soll.imSpalt);
    EXPECT_EQ(ist.links, soll.links);
    EXPECT_EQ(ist.rechts, soll.rechts);
    EXPECT_EQ(ist.oben, soll.oben);
    EXPECT_EQ(ist.pegel, soll.pegel);
    EXPECT_EQ(ist.fader, soll.fader);
    EXPECT_EQ(ist.leisteRahmen, soll.leisteRahmen);
    EXPECT_EQ(ist.lampen, soll.lampen);
    EXPECT_EQ(ist.video, soll.video);
    EXPECT_EQ(ist.videoRegler, soll.videoRegler);
    EXPECT_TRUE(ist == soll);
}

struct Fall {
    const char* name;
    double w, h;
    bool mitPegel, mitVideo;
    Anordnung soll;
};

TEST(Anordnung, DurchgerechneteBeispiele) {
    // In the second row 1012 - 180 - 16 leaves 816 beside the bar. A 300 wide column with two gaps
    // of 16 would allow tiles of (816 - 332) / 2 = 242, but controls below allow (600 - 74 - 12 -
    // 16) / 2 = 249, so the row wins. At 1400x900 the same sums give 436 against 399, and the
    // column wins.
    const Fall faelle[] = {
        {"1012x600 Pegel und Video", 1012, 600, true, true,
         erwartet(281, true, 0, 535, 11, R{297, 515, 222, 74}, R{297, 445, 222, 58}, R{832, 11, 180, 578},
                  R{297, 348, 222, 81}, R{297.5, 17, 221, 221}, R{297, 246, 222, 92})},
        {"1012x600 Pegel ohne Video", 1012, 600, true, false,
         erwartet(249, false, 151, 416, 0, R{365, 526, 300, 74}, R{151, 534, 202, 58}, R{832, 0, 180, 600})},
        {"1400x900 Pegel ohne Video", 1400, 900, true, false,
         erwartet(436, true, 0, 768, 6, R{452, 820, 300, 74}, R{452, 750, 300, 58}, R{1220, 6, 180, 888},
                  R{452, 6, 300, 728})},
    };
    for (const auto& f : faelle) vergleiche(Anordnung(f.w, f.h, kLeiste, f.mitPegel, f.mitVideo), f.soll, f.name);
}

TEST(Anordnung, Grenzfaelle) {
    // At 996x570 both candidates are (800 - 332) / 2 = (570 - 102) / 2 = 234. One pixel more
    // height gives the row 234.5, which wins before rounding down, so the side stays 234 while the
    // arrangement changes. For the light organ under a video, heights 576 and 572 leave 300 and
    // 296 pixels to share: 220 + 80 keeps it, 217 + 79 drops it.
    const Fall faelle[] = {
        // Column and row candidate both 234: the column wins the tie.
        {"Gleichstand", 996, 570, true, false,
         erwartet(234, true, 0, 566, 43, R{250, 453, 300, 74}, R{250, 383, 300, 58}, R{816, 43, 180, 484},
                  R{250, 43, 300, 324})},
        {"knapp ueber Gleichstand", 996, 571, true, false,
         erwartet(234, false, 158, 408, 1, R{342, 497, 300, 74}, R{158, 505, 172, 58}, R{816, 1, 180, 570})},
        // Tiles never below 120; the block runs past the area.
        {"winzig ohne Video", 100, 50, true, false,
         erwartet(120, false, -128, 8, 0, R{44, 268, 84, 74}, R{-128, 276, 160, 58}, R{-80, 0, 180, 342})},
        {"winzig mit Video", 100, 50, true, true,
         erwartet(120, true, 0, -120, 0, R{0, 182, 0, 74}, R{0, 112, 0, 58}, R{-80, 0, 180, 256})},
        // Video keeps the column and the same tile side with the meter off.
        {"Video ohne Pegel", 1012, 600, false, true,
         erwartet(281, true, 0, 535, 11, R{297, 589, 222, 0}, R{297, 531, 222, 58}, R{832, 11, 180, 578},
                  R{297, 348, 222, 167}, R{297.5, 17, 221, 221}, R{297, 246, 222, 92})},
        // M = 102: no video, the free column goes to the light organ.
        {"Video zu klein", 1012, 400, true, true,
         erwartet(192, true, 0, 624, 0, R{208, 326, 400, 74}, R{208, 256, 400, 58}, R{832, 0, 180, 400},
                  R{208, 0, 400, 240})},
        {"Lampen bei genau 80", 1012, 576, true, true,
         erwartet(280, true, 0, 536, 0, R{296, 502, 224, 74}, R{296, 432, 224, 58}, R{832, 0, 180, 576},
                  R{296, 336, 224, 80}, R{298, 6, 220, 220}, R{296, 234, 224, 92})},
        {"Lampen bei 79", 1012, 572, true, true,
         erwartet(278, true, 0, 538, 0, R{294, 498, 228, 74}, R{294, 428, 228, 58}, R{832, 0, 180, 572}, {},
                  R{299.5, 6, 217, 217}, R{294, 231, 228, 92})},
        // Meter and video off, width below height: sw = -16, zero-width meter and crossfader.
        {"schmal ohne alles", 800, 800, false, false,
         erwartet(294, true, 0, 310, 98, R{302, 702, 0, 0}, R{302, 644, 0, 58}, R{620, 98, 180, 604})},
        {"schmal ohne alles, sw -15", 801, 800, false, false,
         erwartet(294, true, 0, 311, 98, R{302.5, 702, 0, 0}, R{302.5, 644, 0, 58}, R{621, 98, 180, 604})},
        {"negative Hoehe", 1012, -50, true, false,
         erwartet(120, true, 0, 696, 0, R{136, 182, 544, 74}, R{188, 112, 440, 58}, R{832, 0, 180, 256})},
    };
    for (const auto& f : faelle) vergleiche(Anordnung(f.w, f.h, kLeiste, f.mitPegel, f.mitVideo), f.soll, f.name);

    // The table has a negative height without video only; this covers it with video, where it must
    // give the same layout as height 0.
    EXPECT_EQ(Anordnung(1012, -50, kLeiste, true, true), Anordnung(1012, 0, kLeiste, true, true));
}

// Not finite sizes count as 0, so every frame stays finite for the widget geometry.
TEST(Anordnung, NichtEndlicheGroesseZaehltAlsNull) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (bool video : {false, true}) {
        // Mixes both kinds in one call: the width is NaN and the height infinite.
        const Anordnung a(nan, inf, kLeiste, true, video);
        EXPECT_EQ(a, Anordnung(0, 0, kLeiste, true, video));
        // These three frames exist in every layout, so they can be read without a check for
        // absence.
        for (const R& r : {a.pegel, a.fader, a.leisteRahmen})
            EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.breite) && std::isfinite(r.hoehe));
    }
}

TEST(Anordnung, GleichheitBeachtetFehlendeRechtecke) {
    Anordnung a(1400, 900, kLeiste, true, false);
    Anordnung b = a;
    EXPECT_EQ(a, b);
    // Leaves one side without the frame and the other with it, which must count as different even
    // though all other fields agree.
    b.lampen.reset();
    EXPECT_NE(a, b);
    // Present on both sides now, but 729 high instead of the computed 728, so the contents must be
    // compared too, not just the presence.
    b.lampen = R{452, 6, 300, 729};
    EXPECT_NE(a, b);
}

}  // namespace
