/*
 * Draws ring pictures from small value tables and compares single pixels with positions and
 * colours worked out by hand. One band gives a closed band around a middle circle, the kind
 * "farbwelle" gives a wave coloured by frequency shares, and several bands without that kind give
 * a spectrum of concentric rings. Most tests build the data with gleichmaessig, draw it with
 * gemalt, pick pixels by radius and angle with bei, and compare them with gespeichert within a
 * small tolerance. Samples keep clear of edges, where smoothing mixes colours. Lengths are
 * fractions of r, half the picture's side.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Ringbild.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Two base colours, so a test can tell a drawing that follows the base colour from one that
// ignores it.
const Ringbild::Farbe kNeutral{0.55, 0.85, 1.0};
const Ringbild::Farbe kKoralle{1.0, 0.47, 0.40};

struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;
};

// Raw premultiplied bytes of the pixel containing the point.
Pixel roh(const QImage& bild, double x, double y) {
    // The point must lie inside the picture; nothing is checked here. Reading four bytes as red,
    // green, blue and alpha relies on the RGBA8888 format, whose byte order is the same on every
    // machine.
    const int px = static_cast<int>(std::floor(x)), py = static_cast<int>(std::floor(y));
    const uchar* z = bild.constScanLine(py) + 4 * px;
    return {z[0], z[1], z[2], z[3]};
}

// The point at `radius` and `winkel` (counter-clockwise as seen, 0 to the
// right) around the centre of a square image of side 2r.
Pixel bei(const QImage& bild, double radius, double winkel) {
    const double r = bild.width() / 2.0;
    // Rows count downwards while angles turn counter-clockwise, hence the minus for y. In a
    // picture of 640, radius 195.2 at angle 0 is the point (515.2, 320).
    return roh(bild, r + radius * std::cos(winkel), r - radius * std::sin(winkel));
}

// A colour with opacity as the bitmap stores it: premultiplied, 8 bits.
Pixel gespeichert(double r, double g, double b, double alpha) {
    // Colour (0.55, 0.85, 1.0) at opacity 0.74 is stored as (104, 160, 189, 189): each channel is
    // multiplied by the opacity before it is rounded.
    auto k = [&](double c) { return static_cast<int>(std::lround(c * alpha * 255.0)); };
    return {k(r), k(g), k(b), static_cast<int>(std::lround(alpha * 255.0))};
}

::testing::AssertionResult ringbildTestGleich(const Pixel& ist, const Pixel& soll) {
    // The largest difference of the four channels decides. Two steps of 255 leave room for
    // rounding while drawing and premultiplying.
    const int abstand = std::max({std::abs(ist.r - soll.r), std::abs(ist.g - soll.g), std::abs(ist.b - soll.b),
                                  std::abs(ist.a - soll.a)});
    if (abstand <= 2) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "ist (" << ist.r << ", " << ist.g << ", " << ist.b << ", " << ist.a
                                         << "), soll (" << soll.r << ", " << soll.g << ", " << soll.b << ", "
                                         << soll.a << ")";
}

const Pixel kLeer{0, 0, 0, 0};

// Every segment carries the same values.
Ringdaten gleichmaessig(int64_t segmente, std::vector<float> segment, std::string art = "") {
    const auto baender = static_cast<int64_t>(segment.size());
    Ringdaten d{segmente, baender, std::vector<float>(static_cast<size_t>(segmente * baender)), std::move(art)};
    // Values lie segment after segment: band j of segment s is at s × bands + j. With four bands,
    // index 5 is band 1 of segment 1.
    for (size_t i = 0; i < d.werte.size(); ++i) d.werte[i] = segment[i % segment.size()];
    return d;
}

QImage gemalt(const Ringdaten& d, int64_t pixel = 640, Ringbild::Farbe farbe = kNeutral) {
    auto bild = Ringbild::zeichne(d, pixel, farbe);
    if (!bild) {
        // An ASSERT needs a function returning void, so a missing picture is recorded as a failure
        // here and the caller gets an empty one.
        ADD_FAILURE() << "kein Bild";
        return {};
    }
    return *bild;
}

// The middle angle of segment s out of n.
double mitte(int64_t s, int64_t n) {
    // Angles start at twelve o'clock, π/2, and grow counter-clockwise. With four segments, segment
    // 0 has its middle at 0.75 π, the upper left.
    return kPi / 2 + (static_cast<double>(s) + 0.5) * 2 * kPi / static_cast<double>(n);
}

// Data that cannot be drawn still gives a picture of the full size, with every byte zero. That
// covers too few values for the stated size, here 7 for 8 × 1, and a colour wave without the four
// values it needs per segment.
TEST(Ringbild, OhneZeichenbareDatenDurchsichtig) {
    const struct {
        const char* fall;
        Ringdaten daten;
    } faelle[] = {
        {"leer", Ringdaten::leer},
        {"keine Segmente", {0, 1, {}, ""}},
        {"negative Segmente", {-3, 1, {}, ""}},
        {"keine Baender", {8, 0, {}, ""}},
        {"zu wenige Werte", {8, 1, std::vector<float>(7, 1.0f), ""}},
        {"Farbwelle mit einem Band", {8, 1, std::vector<float>(8, 1.0f), "farbwelle"}},
    };
    for (const auto& f : faelle) {
        const QImage bild = gemalt(f.daten);
        ASSERT_EQ(bild.size(), QSize(640, 640)) << f.fall;
        EXPECT_EQ(bild.format(), QImage::Format_RGBA8888_Premultiplied) << f.fall;
        int belegt = 0;
        for (int y = 0; y < bild.height(); ++y) {
            const uchar* z = bild.constScanLine(y);
            // Counts over the pixels' own bytes, without any padding at the end of a row. In a
            // premultiplied picture a fully transparent pixel is zero in all four channels.
            belegt += static_cast<int>(std::count_if(z, z + 4 * bild.width(), [](uchar c) { return c != 0; }));
        }
        EXPECT_EQ(belegt, 0) << f.fall;
    }
}

// Unlike missing data, an impossible size gives no picture at all. The largest 64-bit number
// stands for sizes whose byte count could not even be calculated.
TEST(Ringbild, OhneBildgroesseKeinBild) {
    for (int64_t pixel : {int64_t{0}, int64_t{-640}, std::numeric_limits<int64_t>::max()})
        EXPECT_FALSE(Ringbild::zeichne(gleichmaessig(4, {0.5f}), pixel, kNeutral)) << pixel;
}

// A band of zeros has no area: only the white circle of radius 0.61 r and
// width max(0.004 r, 1) at opacity 0.25 remains.
TEST(Ringbild, BandAusNullenNurKreis) {
    // The two sizes take both branches of the line width: 0.004 × 320 is 1.28, while 0.004 × 50 is
    // 0.2 and is raised to 1. The coral base colour would give itself away by unequal channels.
    for (int64_t pixel : {640, 100}) {
        const QImage bild = gemalt(gleichmaessig(360, {0.0f}), pixel, kKoralle);
        const double r = static_cast<double>(pixel) / 2;
        const double radius = 0.61 * r, breite = std::max(0.004 * r, 1.0);
        for (int y = 0; y < bild.height(); ++y)
            for (int x = 0; x < bild.width(); ++x) {
                const Pixel p = roh(bild, x, y);
                if (p.a == 0) continue;
                // Only white; only on the circle.
                ASSERT_TRUE(p.r == p.a && p.g == p.a && p.b == p.a) << pixel << " " << x << "," << y;
                // Measured from the middle of the pixel, hence the 0.5. One extra pixel beyond
                // half the line width allows for the smoothed edge.
                ASSERT_LE(std::abs(std::hypot(x + 0.5 - r, y + 0.5 - r) - radius), breite / 2 + 1.0)
                    << pixel << " " << x << "," << y;
            }
        // Across the line the opacities add up to width × 0.25.
        const double summeSoll = breite * 0.25 * 255;
        // Summing the opacity does not depend on how smoothing spreads the line over neighbouring
        // pixels. The expected sums are 1.28 × 0.25 × 255 = 81.6 for the large picture and 63.75
        // for the small one.
        for (double winkel : {0.0, kPi / 2, kPi, 1.5 * kPi}) {
            double summe = 0;
            for (double d = radius - 5; d <= radius + 5; d += 1) {
                // Step along the ray, one pixel at a time, just beside the axis.
                const double quer = 0.5;
                summe += roh(bild, r + d * std::cos(winkel) - quer * std::sin(winkel),
                             r - d * std::sin(winkel) - quer * std::cos(winkel))
                             .a;
            }
            EXPECT_NEAR(summe, summeSoll, 0.1 * summeSoll) << pixel << " " << winkel;
        }
    }
}

// The band's half-thickness is 0.25 r times the value, at most 1.
TEST(Ringbild, BanddickeUndFarbe) {
    const double r = 320, m = 0.61 * r;
    const struct {
        float wert;
        double halbeDicke;
    } faelle[] = {{0.5f, 0.125 * r}, {1.0f, 0.25 * r}, {3.0f, 0.25 * r}, {0.2f, 0.05 * r}};
    // For 0.5 the half-thickness is 40, so the band reaches from 155.2 to 235.2. It is sampled at
    // 175.2 and 215.2, clear of the white circle at 195.2, and must be gone at 153.2 and 237.2.
    // The value 3 is cut to 1 and looks the same.
    for (const auto& f : faelle) {
        const QImage bild = gemalt(gleichmaessig(360, {f.wert}), 640, kKoralle);
        const Pixel band = gespeichert(kKoralle.r, kKoralle.g, kKoralle.b, 0.9);
        // The last segment too, just right of twelve o'clock.
        for (double winkel : {0.1, 1.3, 2.9, 4.4, 5.8, mitte(359, 360)}) {
            EXPECT_TRUE(ringbildTestGleich(bei(bild, m + f.halbeDicke / 2, winkel), band)) << f.wert << " " << winkel;
            EXPECT_TRUE(ringbildTestGleich(bei(bild, m - f.halbeDicke / 2, winkel), band)) << f.wert << " " << winkel;
            EXPECT_TRUE(ringbildTestGleich(bei(bild, m + f.halbeDicke + 2, winkel), kLeer)) << f.wert << " " << winkel;
            EXPECT_TRUE(ringbildTestGleich(bei(bild, m - f.halbeDicke - 2, winkel), kLeer)) << f.wert << " " << winkel;
        }
    }
}

// A single loud segment makes a spike at its start angle: segment 0 at
// twelve o'clock, the others following counter-clockwise.
TEST(Ringbild, BandzackeAmSegmentanfang) {
    const int64_t n = 36;
    const double r = 320, m = 0.61 * r, k = 0.25 * r;
    for (int64_t s : {0, 1, 9, 27}) {
        Ringdaten d{n, 1, std::vector<float>(n, 0.0f), ""};
        d.werte[static_cast<size_t>(s)] = 1.0f;
        const QImage bild = gemalt(d);
        const double winkel = kPi / 2 + static_cast<double>(s) * 2 * kPi / n;
        const double gespiegelt = kPi - winkel;  // where a clockwise ring would put it
        const Pixel band = gespeichert(kNeutral.r, kNeutral.g, kNeutral.b, 0.9);
        // The spike is 80 pixels high on either side of the middle circle at full value; 48 pixels
        // out is well inside it and far from the zero band next to it.
        EXPECT_TRUE(ringbildTestGleich(bei(bild, m + 0.6 * k, winkel), band)) << s;
        EXPECT_TRUE(ringbildTestGleich(bei(bild, m - 0.6 * k, winkel), band)) << s;
        // Segment 0 starts at twelve o'clock, where the mirrored angle is the same, so it cannot
        // show the direction. Segment 1 starts at 100 degrees and its mirror image is at 80.
        if (s != 0) {
            EXPECT_TRUE(ringbildTestGleich(bei(bild, m + 0.6 * k, gespiegelt), kLeer)) << s;
            EXPECT_TRUE(ringbildTestGleich(bei(bild, m - 0.6 * k, gespiegelt), kLeer)) << s;
        }
    }
}

// Shares 0 leave the colour (0.15, 0.15, 0.2); half-thickness 0.25 r × a.
// Sectors reach a little into the next one, so samples stay mid-segment.
TEST(Ringbild, FarbwelleSchwelleUndDicke) {
    const double r = 320, m = 0.61 * r;
    // With all segments skipped, this picture is the reference for "nothing drawn": skipped cases
    // must match it exactly and the others must differ.
    const QImage ohne = gemalt(gleichmaessig(36, {0.0f, 0.0f, 0.0f, 0.0f}, "farbwelle"));
    const Pixel grau = gespeichert(0.15, 0.15, 0.2, 0.95);
    // The threshold itself is still skipped, values above 1 are cut to 1, and NaN is drawn at full
    // thickness. Changing the order of the comparisons in the drawing code can easily change the
    // NaN case.
    const struct {
        float a;
        std::optional<double> halbeDicke;  // none: the segment is skipped
    } faelle[] = {
        {0.01f, std::nullopt},  {0.0f, std::nullopt},     {-1.0f, std::nullopt},    {0.5f, 0.125 * r},
        {1.0f, 0.25 * r},       {2.5f, 0.25 * r},         {kNaN, 0.25 * r},         {0.3f, 0.075 * r},
        {0.0105f, 0.0026 * r},  // just above the threshold: a hairline
    };
    for (const auto& f : faelle) {
        const QImage bild = gemalt(gleichmaessig(36, {f.a, 0.0f, 0.0f, 0.0f}, "farbwelle"));
        if (!f.halbeDicke) {
            EXPECT_EQ(bild, ohne) << f.a;
            continue;
        }
        EXPECT_NE(bild, ohne) << f.a;
        // A half-thickness of 0.0026 r is less than one pixel, too thin to sample for a pure
        // colour; that the picture differs from the empty one is enough here.
        if (*f.halbeDicke < 10) continue;
        for (double winkel : {mitte(0, 36), mitte(10, 36), mitte(19, 36), mitte(35, 36)}) {
            EXPECT_TRUE(ringbildTestGleich(bei(bild, m + *f.halbeDicke / 2, winkel), grau)) << f.a << " " << winkel;
            EXPECT_TRUE(ringbildTestGleich(bei(bild, m - *f.halbeDicke / 2, winkel), grau)) << f.a << " " << winkel;
            EXPECT_TRUE(ringbildTestGleich(bei(bild, m + *f.halbeDicke + 2, winkel), kLeer)) << f.a << " " << winkel;
            EXPECT_TRUE(ringbildTestGleich(bei(bild, m - *f.halbeDicke - 2, winkel), kLeer)) << f.a << " " << winkel;
        }
    }
}

// Bass red, mids green, treble blue; the strongest share at full strength.
// The base colour plays no part.
TEST(Ringbild, FarbwelleFarben) {
    // Each share is divided by the largest, then red and green become 0.15 + 0.85 × share and blue
    // 0.2 + 0.8 × share. For (0.2, 0.3, 0.5) the scaled shares are 0.4, 0.6 and 1, which gives
    // (0.49, 0.66, 1.0).
    const double m = 0.61 * 320;
    const struct {
        float tief, mitte, hoch;
        double r, g, b;
    } faelle[] = {
        {0.0f, 0.0f, 0.0f, 0.15, 0.15, 0.2},  {1.0f, 0.0f, 0.0f, 1.0, 0.15, 0.2},
        {0.0f, 1.0f, 0.0f, 0.15, 1.0, 0.2},   {0.0f, 0.0f, 1.0f, 0.15, 0.15, 1.0},
        {0.2f, 0.3f, 0.5f, 0.49, 0.66, 1.0},  {0.5f, 0.25f, 0.25f, 1.0, 0.575, 0.6},
    };
    for (const auto& f : faelle)
        for (const auto& basis : {kNeutral, kKoralle}) {
            const Ringdaten d = gleichmaessig(36, {0.8f, f.tief, f.mitte, f.hoch}, "farbwelle");
            const QImage bild = gemalt(d, 640, basis);
            // The value 0.8 makes the wave 64 pixels thick on either side, so 30 pixels out lies
            // well inside it and away from the middle circle.
            for (double winkel : {mitte(2, 36), mitte(17, 36), mitte(29, 36)})
                EXPECT_TRUE(ringbildTestGleich(bei(bild, m + 30, winkel), gespeichert(f.r, f.g, f.b, 0.95)))
                    << f.tief << " " << f.mitte << " " << f.hoch << " " << winkel;
        }
}

// Below 0.6 from dark navy to the base colour, above it towards white;
// opacity 0.35 + 0.65 f. Ring j spans 0.36 r + j w to 0.36 r + (j + 1) w + 0.5.
TEST(Ringbild, SpektrumFarbenUndDeckkraft) {
    const double r = 320, w = 0.5 * r / 24;
    // Below 0.6 the colour mixes from (0.06, 0.08, 0.14) to the base with weight f / 0.6: at 0.3
    // the weight is 0.5, and red is halfway from 0.06 to 0.55, so 0.305. Above 0.6 it moves up to
    // 80 percent of the way to white: 0.55 + 0.45 × 0.8 = 0.91 at 1. Values up to 0.02 are
    // skipped, and so is NaN, which the colour wave draws in full.
    const struct {
        Ringbild::Farbe basis;
        float wert;
        std::optional<Pixel> soll;  // none: skipped
    } faelle[] = {
        {kNeutral, 0.02f, std::nullopt},
        {kNeutral, 0.0f, std::nullopt},
        {kNeutral, kNaN, std::nullopt},
        {kNeutral, 0.03f, gespeichert(0.0845, 0.1185, 0.183, 0.3695)},
        {kNeutral, 0.3f, gespeichert(0.305, 0.465, 0.57, 0.545)},
        {kNeutral, 0.6f, gespeichert(0.55, 0.85, 1.0, 0.74)},
        {kNeutral, 0.8f, gespeichert(0.73, 0.91, 1.0, 0.87)},
        {kNeutral, 1.0f, gespeichert(0.91, 0.97, 1.0, 1.0)},
        {kNeutral, 5.0f, gespeichert(0.91, 0.97, 1.0, 1.0)},
        {kKoralle, 0.3f, gespeichert(0.53, 0.275, 0.27, 0.545)},
        {kKoralle, 0.6f, gespeichert(1.0, 0.47, 0.40, 0.74)},
        {kKoralle, 1.0f, gespeichert(1.0, 0.894, 0.88, 1.0)},
    };
    for (const auto& f : faelle)
        for (int64_t j : {0, 7, 23}) {
            std::vector<float> segment(24, 0.0f);
            segment[static_cast<size_t>(j)] = f.wert;
            const QImage bild = gemalt(gleichmaessig(36, segment), 640, f.basis);
            // The middle of ring j. One ring width further in or out is the middle of a
            // neighbouring ring, or empty space beyond the first and last, and must stay blank.
            const double ring = 0.36 * r + (static_cast<double>(j) + 0.5) * w;
            for (int64_t s : {0, 11, 25}) {
                const double winkel = mitte(s, 36);
                EXPECT_TRUE(ringbildTestGleich(bei(bild, ring, winkel), f.soll.value_or(kLeer))) << f.wert << " " << j;
                EXPECT_TRUE(ringbildTestGleich(bei(bild, ring - w, winkel), kLeer)) << f.wert << " " << j;
                EXPECT_TRUE(ringbildTestGleich(bei(bild, ring + w, winkel), kLeer)) << f.wert << " " << j;
            }
        }
}

// The rings share the space from 0.36 r to 0.86 r whatever their number. Band 0 of 24 is 6.67 wide
// and reaches from 115.2 to 122.37, including the extra half pixel. Samples 1.5 inside each edge
// must be full and 2 outside blank.
TEST(Ringbild, SpektrumRingGrenzen) {
    const double r = 320;
    const struct {
        int64_t baender, band;
    } faelle[] = {{24, 0}, {24, 23}, {3, 1}, {2, 0}};
    // Two bands are the fewest that give rings; a single one is drawn as a band around the middle
    // circle instead.
    for (const auto& f : faelle) {
        const double w = 0.5 * r / static_cast<double>(f.baender);
        const double innen = 0.36 * r + static_cast<double>(f.band) * w, aussen = innen + w + 0.5;
        std::vector<float> segment(static_cast<size_t>(f.baender), 0.0f);
        segment[static_cast<size_t>(f.band)] = 1.0f;
        const QImage bild = gemalt(gleichmaessig(36, segment));
        const Pixel voll = gespeichert(0.91, 0.97, 1.0, 1.0);
        for (double winkel : {mitte(3, 36), mitte(20, 36)}) {
            EXPECT_TRUE(ringbildTestGleich(bei(bild, innen - 2, winkel), kLeer)) << f.baender << " " << f.band;
            EXPECT_TRUE(ringbildTestGleich(bei(bild, innen + 1.5, winkel), voll)) << f.baender << " " << f.band;
            EXPECT_TRUE(ringbildTestGleich(bei(bild, aussen - 1.5, winkel), voll)) << f.baender << " " << f.band;
            EXPECT_TRUE(ringbildTestGleich(bei(bild, aussen + 2, winkel), kLeer)) << f.baender << " " << f.band;
        }
    }
}

// Segment 0 begins at twelve o'clock; the others follow counter-clockwise.
TEST(Ringbild, SegmentReihenfolge) {
    const int64_t n = 360;
    const double m = 0.61 * 320;
    for (int64_t s : {0, 1, 45, 90, 180, 270, 359}) {
        Ringdaten d = gleichmaessig(n, {0.0f, 0.0f, 0.0f, 0.0f}, "farbwelle");
        // Sets the first two of the segment's four values, thickness and bass share, so this one
        // segment is drawn in red and all others are skipped.
        d.werte[static_cast<size_t>(4 * s)] = 1.0f;
        d.werte[static_cast<size_t>(4 * s + 1)] = 1.0f;
        const QImage bild = gemalt(d);
        const double winkel = mitte(s, n);
        EXPECT_TRUE(ringbildTestGleich(bei(bild, m + 40, winkel), gespeichert(1.0, 0.15, 0.2, 0.95))) << s;
        EXPECT_TRUE(ringbildTestGleich(bei(bild, m + 40, kPi - winkel), kLeer)) << s;  // the clockwise place
        // Three segments away on either side is 3 degrees here. The direct neighbour would be a
        // poor test, because a sector reaches slightly beyond its end.
        EXPECT_TRUE(ringbildTestGleich(bei(bild, m + 40, winkel + 3 * 2 * kPi / n), kLeer)) << s;
        EXPECT_TRUE(ringbildTestGleich(bei(bild, m + 40, winkel - 3 * 2 * kPi / n), kLeer)) << s;
    }
}

// Four bands and four segments, once as colour wave and once as spectrum:
// only segment 0 (the upper left quarter) is lit.
TEST(Ringbild, ArtEntscheidetZwischenFarbwelleUndSpektrum) {
    for (int64_t pixel : {640, 200}) {
        const double r = static_cast<double>(pixel) / 2;
        Ringdaten d{4, 4, std::vector<float>(16, 0.0f), ""};
        // These are the four values of segment 0. The colour wave reads them as thickness 0.5 and
        // shares 0.5, 0.25, 0.25; the spectrum reads them as the loudness of four rings.
        for (size_t i = 0; i < 4; ++i) d.werte[i] = std::vector<float>{0.5f, 0.5f, 0.25f, 0.25f}[i];
        // Colour wave: 0.61 r ± 0.125 r in (1.0, 0.575, 0.6). Spectrum: rings of
        // width 0.125 r from 0.36 r; 0.5 and 0.25 give (t = 5/6 and 5/12).
        const Pixel welle = gespeichert(1.0, 0.575, 0.6, 0.95);
        // A weight of 5/6 gives red 0.06 + 0.49 × 5/6 = 0.468333, and the opacity is 0.35 + 0.65 ×
        // 0.5 = 0.675.
        const Pixel laut = gespeichert(0.468333, 0.721667, 0.856667, 0.675);
        const Pixel leise = gespeichert(0.264167, 0.400833, 0.498333, 0.5125);
        // The radii are chosen to separate the two kinds: the wave covers 0.485 to 0.735 and is
        // blank at 0.42 and 0.80, where the spectrum has its first and fourth ring.
        const struct {
            const char* art;
            double radius;  // in units of r
            Pixel soll;
        } faelle[] = {
            {"farbwelle", 0.42, kLeer}, {"farbwelle", 0.55, welle}, {"farbwelle", 0.67, welle},
            {"farbwelle", 0.80, kLeer}, {"", 0.42, laut},           {"", 0.55, laut},
            {"", 0.67, leise},          {"", 0.80, leise},          {"", 0.92, kLeer},
        };
        for (const auto& f : faelle) {
            d.art = f.art;
            const QImage bild = gemalt(d, pixel);
            EXPECT_TRUE(ringbildTestGleich(bei(bild, f.radius * r, kPi * 0.75), f.soll)) << pixel << " " << f.art << f.radius;
            // 1.75 π is the middle of segment 2, directly opposite, whose values are all zero.
            EXPECT_TRUE(ringbildTestGleich(bei(bild, f.radius * r, kPi * 1.75), kLeer)) << pixel << " " << f.art << f.radius;
        }
    }
}

// The model draws on worker threads, several at once.
TEST(Ringbild, GleichesBildAufJedemFaden) {
    std::vector<float> segment(24);
    // Rising values from 0 to 0.92 take in the skipped range and both halves of the colour scale.
    for (size_t j = 0; j < segment.size(); ++j) segment[j] = 0.04f * static_cast<float>(j);
    const Ringdaten d = gleichmaessig(360, segment);
    const QImage erwartet = gemalt(d);
    std::vector<QImage> bilder(4);
    std::vector<std::thread> faeden;
    // The vector has its full size before the threads start, so the references stay valid, and
    // each thread writes a picture of its own while the data is only read. Size and colour must
    // match the defaults of gemalt, which drew the expected picture.
    for (auto& bild : bilder)
        faeden.emplace_back([&d, &bild] { bild = Ringbild::zeichne(d, 640, kNeutral).value_or(QImage()); });
    // All threads must be finished before the pictures are compared. One that got no picture
    // leaves an empty QImage, which differs from the expected one and fails below.
    for (auto& f : faeden) f.join();
    for (const auto& bild : bilder) EXPECT_EQ(bild, erwartet);
}

}  // namespace
