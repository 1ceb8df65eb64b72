// The float field's conversions and the seeded generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "VwFeld.h"
#include "VwZufall.h"

// Pins down the float field's conversions and the random generator by exact values. Field tests go
// from bytes to floats and back, and check channel layout and spread. Generator tests compare the
// state as well as the output, since each draw advances it by a fixed step and later draws depend
// on how many were taken. Where no constant is at hand, a second generator with the same state
// recomputes the expected result.
TEST(VwFeld, BytesRundenHalbAufUndKlemmen) {
    const VwFeld f(6, 1, 1, {-3.0f, 254.5f, 300.0f, 0.49f, 0.5f, 127.5f});
    // The halves tell this rule from rounding to even, which would turn 254.5 into 254 and 0.5
    // into 0.
    EXPECT_EQ(f.bytes(), (std::vector<std::uint8_t>{0, 255, 255, 0, 1, 128}));
}

TEST(VwFeld, RgbUndMaskeUebernehmenBytes) {
    const std::vector<std::uint8_t> rgb{1, 2, 3, 250, 251, 252};
    const VwFeld f = VwFeld::rgb(rgb, 2, 1);
    EXPECT_EQ(f.k, 3);
    EXPECT_EQ(f.at(1, 0, 2), 252.0f);
    EXPECT_EQ(f.bytes(), rgb);
    const VwFeld m = VwFeld::maske(std::vector<std::uint8_t>{0, 9, 255}, 3, 1);
    EXPECT_EQ(m.k, 1);
    // Mask bytes keep their value; 9 is not turned into 1 or 255.
    EXPECT_EQ(m.d, (std::vector<float>{0.0f, 9.0f, 255.0f}));
}

TEST(VwFeld, RgbaFuelltFehlendeKanaeleMitEins) {
    const VwFeld eins(2, 1, 1, {5.0f, 6.0f});
    EXPECT_EQ(eins.rgba(), (std::vector<float>{5, 1, 1, 1, 6, 1, 1, 1}));
    const VwFeld drei(1, 1, 3, {7.0f, 8.0f, 9.0f});
    EXPECT_EQ(drei.rgba(), (std::vector<float>{7, 8, 9, 1}));
    const VwFeld fuenf(1, 1, 5, {1, 2, 3, 4, 5});
    // Channels beyond the fourth are dropped.
    EXPECT_EQ(fuenf.rgba(), (std::vector<float>{1, 2, 3, 4}));
}

TEST(VwFeld, StreuungMapUndZusammen) {
    EXPECT_EQ(VwFeld().streuung(), 0.0f);
    const VwFeld f(2, 2, 1, {2.0f, 4.0f, 4.0f, 6.0f});
    // The spread divides by the count, not the count less one: the mean is 4, the squared
    // deviations sum to 8, and 8 / 4 = 2.
    EXPECT_FLOAT_EQ(f.streuung(), std::sqrt(2.0f));
    const VwFeld g = f.map([](float v) { return v * 10.0f; });
    EXPECT_EQ(g.d, (std::vector<float>{20, 40, 40, 60}));
    const VwFeld z = VwFeld::zusammen({f, g});
    EXPECT_EQ(z.k, 2);
    EXPECT_EQ(z.d, (std::vector<float>{2, 20, 4, 40, 4, 40, 6, 60}));
}

TEST(VwZufall, SplitMix64UndSaat) {
    // The published SplitMix64 sequence from state 0.
    VwZufall z(0);
    EXPECT_EQ(z.naechster(), 0xE220A8397B1DCDAFULL);
    EXPECT_EQ(z.naechster(), 0x6E789E6AA1B965F4ULL);
    EXPECT_EQ(z.naechster(), 0x06C45D188009454FULL);
    // Seeds the transformations use, with the start states they state.
    EXPECT_EQ(VwZufall::ausSaat(1991).s, 0xE49F9748D5FFE76CULL);
    EXPECT_EQ(VwZufall::ausSaat(31).s, 0x8BE3A31243B9E6A4ULL);
}

TEST(VwZufall, GleichUndGanz) {
    VwZufall a(42), b(42);
    const std::uint64_t roh = b.naechster();
    // The shift keeps the top 24 bits, which a float holds exactly, so dividing by 2^24 gives a
    // value in [0, 1).
    const float u = static_cast<float>(roh >> 40) / 16777216.0f;
    EXPECT_EQ(a.gleich(-2.0f, 6.0f), -2.0f + u * 8.0f);
    // ganz(1) and ganz(0) give 0 but still advance the state.
    VwZufall c(7);
    EXPECT_EQ(c.ganz(1), 0);
    EXPECT_EQ(c.ganz(0), 0);
    EXPECT_EQ(c.ganz(-5), 0);
    EXPECT_EQ(c.s, VwZufall(7).s + 3 * 0x9E3779B97F4A7C15ULL);
    VwZufall d(7), e(7);
    d.naechster();
    d.naechster();
    d.naechster();
    // Three raw steps bring d to where c stands after its three ganz calls, so e can predict c's
    // next draw.
    e.s = d.s;
    EXPECT_EQ(c.ganz(1000), static_cast<std::int64_t>(e.naechster() % 1000));
}

TEST(VwZufall, NormalBehaeltDenZweitenWert) {
    VwZufall z(3);
    // The copy yields the same uniform draws without advancing z.
    VwZufall kopie = z;
    const float u1 = kopie.einheit(), u2 = kopie.einheit();
    // The Box-Muller radius; the lower bound keeps the logarithm finite when u1 is 0.
    const float r = std::sqrt(-2.0f * std::log(std::max(u1, 1e-7f)));
    EXPECT_FLOAT_EQ(z.normal(), r * std::cos(6.283185f * u2));
    ASSERT_TRUE(z.vorrat.has_value());
    const std::uint64_t zustand = z.s;
    EXPECT_FLOAT_EQ(z.normal(), r * std::sin(6.283185f * u2));
    EXPECT_EQ(z.s, zustand);  // no step for the kept value
    EXPECT_FALSE(z.vorrat.has_value());

    // An odd count leaves one value kept; the next normal() returns it without a step.
    VwZufall f(11);
    const VwFeld feld = f.normalFeld(3, 1);
    ASSERT_TRUE(f.vorrat.has_value());
    const float behalten = *f.vorrat;
    const std::uint64_t s = f.s;
    EXPECT_EQ(f.normal(), behalten);
    EXPECT_EQ(f.s, s);
    EXPECT_EQ(feld.d.size(), 3u);

    VwZufall g(99);
    const VwFeld viele = g.normalFeld(100, 100);
    const double mittel = std::accumulate(viele.d.begin(), viele.d.end(), 0.0) / 10000.0;
    // The mean of 10000 standard normal values scatters by about 0.01, so the bound leaves five
    // times that.
    EXPECT_NEAR(mittel, 0.0, 0.05);
    EXPECT_NEAR(viele.streuung(), 1.0, 0.05);
}

TEST(VwZufall, AuswahlIstTeilweiserFisherYates) {
    VwZufall z(5);
    // A request for 9 out of 5 is capped at 5, and the sorted result shows each index exactly
    // once.
    std::vector<std::int64_t> a = z.auswahl(5, 9);
    ASSERT_EQ(a.size(), 5u);
    std::sort(a.begin(), a.end());
    EXPECT_EQ(a, (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(z.s, VwZufall(5).s + 5 * 0x9E3779B97F4A7C15ULL);  // one step per index

    VwZufall leer(5);
    EXPECT_TRUE(leer.auswahl(10, 0).empty());
    EXPECT_EQ(leer.s, 5u);

    // Against a plain re-computation of the shuffle.
    VwZufall x(123), y(123);
    const std::vector<std::int64_t> b = x.auswahl(10, 3);
    std::vector<std::int64_t> liste(10);
    std::iota(liste.begin(), liste.end(), 0);
    // Step i swaps in one of the 10 - i entries not yet fixed, so the first three places never
    // hold a duplicate.
    for (int i = 0; i < 3; ++i) std::swap(liste[i], liste[i + y.naechster() % (10 - i)]);
    EXPECT_EQ(b, std::vector<std::int64_t>(liste.begin(), liste.begin() + 3));
}
