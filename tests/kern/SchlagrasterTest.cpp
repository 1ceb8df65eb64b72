/*
 * Checks the functions that tie onsets to a beat grid: finding a common offset, proposing and
 * validating bar lines, deriving tempo and beat count, and comparing a running loop with a beat
 * clock. The later tests cover edits that rotate or shorten the loop, where samples, bar lines and
 * onsets each have a function of their own. Tables mix ordinary rows with empty, zero and
 * overflowing ones. Depending on the function, unusable input gives an empty optional, an empty
 * list, a beat count of 1 or the input unchanged.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "SchlaganalyseIntern.h"
#include "Schlagraster.h"
#include "Testsignale.h"

namespace S = Schlaganalyse;

namespace {

std::vector<Einsatz> gleichStark(const std::vector<int64_t>& stellen, float staerke = 1.0f) {
    std::vector<Einsatz> e;
    for (int64_t s : stellen) e.push_back({s, staerke});
    return e;
}

}  // namespace

TEST(Schlagraster, GewichteterMedian) {
    struct Fall { std::vector<std::pair<double, double>> paare; double erwartet; };
    // The result is the value at which the running weight reaches half the total. In the second
    // row the total is 4 and the value 1 alone carries 3, so 1 wins over 10. In the last row 2 and
    // 3 together carry 2 of 7, so the middle falls on NaN. An empty list gives 0.
    const std::vector<Fall> faelle = {
        {{{1, 1}, {2, 1}, {3, 1}}, 2},
        {{{1, 3}, {10, 1}}, 1},
        {{{10, 1}, {1, 3}}, 1},  // sorted by value first
        {{}, 0},
        {{{3, 1}, {std::nan(""), 5}, {2, 1}}, std::nan("")},  // NaN sorts last and carries the weight
    };
    for (const auto& f : faelle) {
        const double m = S::intern::gewichteterMedian(f.paare);
        if (std::isnan(f.erwartet)) EXPECT_TRUE(std::isnan(m));
        else EXPECT_EQ(m, f.erwartet);
    }
}

TEST(Schlagraster, Versatz) {
    EXPECT_FALSE(S::versatz(gleichStark({100, 6100, 12100}), 6000));
    EXPECT_FALSE(S::versatz(gleichStark({100, 6100, 12100, 18100}), 1));
    EXPECT_EQ(S::versatz(gleichStark({100, 6100, 12100, 18100}), 6000), (S::Versatz{100, 0, 4}));
    // Early onsets count negative; the strong one decides.
    std::vector<Einsatz> e = {{5900, 4}, {12100, 1}, {17950, 1}, {24000, 1}};
    // Distances to the nearest grid point are -100, 100, -50 and 0 with weights 4, 1, 1 and 1. The
    // first holds more than half of the 7, so the weighted median is -100.
    EXPECT_EQ(S::versatz(e, 6000), (S::Versatz{-100, 0, 4}));
}

TEST(Schlagraster, AusrichtungAufSechzehntel) {
    // 120 BPM: a sixteenth is 6000 samples at 48 kHz, 5512.5 at 44.1 kHz; the
    // limit of 1 ms is 48 or 44.1 samples.
    struct Fall { double rate; int64_t spaet; std::optional<int64_t> erwartet; };
    // 45 samples are under the limit at 48 kHz and count as aligned, but exceed 44.1 at the lower
    // rate and are reported. An offset of 0 is a result, distinct from the empty optional that
    // means no agreement.
    const Fall faelle[] = {{48000, 30, 0}, {48000, 45, 0}, {48000, 300, 300},
                           {44100, 30, 0}, {44100, 45, 45}, {44100, 300, 300}};
    for (auto f : faelle) {
        const double raster = f.rate * 60 / 120 / 4;
        std::vector<int64_t> stellen;
        for (int k = 0; k < 16; ++k) stellen.push_back(static_cast<int64_t>(std::round(k * raster)) + f.spaet);
        const auto w = Testsignal::klicks(static_cast<int64_t>(f.rate * 2), stellen);
        EXPECT_EQ(S::ausrichtung(w, f.rate, 120), f.erwartet) << f.rate << " " << f.spaet;
    }
    // Onsets spread over the whole grid agree on no offset.
    std::vector<int64_t> verteilt;
    // The distances to the grid run 0, 750 and so on up to 5250, evenly across the 6000 of a
    // sixteenth.
    for (int k = 0; k < 8; ++k) verteilt.push_back(k * 12000 + k * 750);
    EXPECT_FALSE(S::ausrichtung(Testsignal::klicks(96000, verteilt), 48000, 120));
    // Five onsets exactly on the grid are enough material, so it is the tempo of 0 that is
    // refused.
    EXPECT_FALSE(S::ausrichtung(Testsignal::klicks(96000, {0, 6000, 12000, 18000, 24000}), 48000, 0));
}

TEST(Schlagraster, TaktstricheVorschlag) {
    struct Fall {
        const char* was;
        std::vector<Einsatz> einsaetze;
        int64_t laenge;
        double bpm;
        int64_t rasterJeSchlag;
        std::vector<int64_t> erwartet;
    };
    const std::vector<Fall> faelle = {
        // Too few onsets for an offset; the strong one just before the end snaps line 0.
        {"kurz vor dem Ende", {{95900, 1}}, 96000, 120, 4, {-100, 24000, 48000, 72000}},
        {"nahe Einsaetze", {{500, 1}, {24200, 1}, {47000, 0.2f}, {47900, 1}}, 96000, 120, 4, {500, 24200, 47900, 72000}},
        // All four 4000 late: beyond the snapping window, so the global offset carries them.
        {"globaler Versatz", gleichStark({4000, 28000, 52000, 76000}), 96000, 120, 4, {4000, 28000, 52000, 76000}},
        // One onset halfway between two lines would take both: even lines instead.
        {"zwei Striche ein Einsatz", {{12000, 1}}, 96000, 120, 1, {0, 24000, 48000, 72000}},
        {"kein Tempo", {{0, 1}}, 96000, 0, 4, {}},
        {"keine Laenge", {{0, 1}}, 0, 120, 4, {}},
        {"Schlag kuerzer als eine Probe", {{0, 1}}, 100, 1e9, 4, {}},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(S::taktstricheVorschlag(f.einsaetze, f.laenge, 48000, f.bpm, f.rasterJeSchlag), f.erwartet) << f.was;
}

TEST(Schlagraster, TaktstricheGueltig) {
    constexpr int64_t gross = std::numeric_limits<int64_t>::max();
    struct Fall { std::vector<int64_t> striche; int64_t laenge; bool erwartet; };
    const std::vector<Fall> faelle = {
        {{}, 96000, false},
        {{0, 100}, 50, false},
        {{-100, 24000, 48000, 72000}, 96000, true},
        {{0, 24000, 24000}, 96000, false},
        {{0, 48000}, 0, false},
        {{0, 95999}, 96000, true},
        {{0, 96000}, 96000, false},
        // first + length would overflow: refused rather than wrapped.
        {{gross - 10}, 100, false},
        {{gross - 100, gross - 50}, 100, true},
    };
    for (const auto& f : faelle) EXPECT_EQ(S::taktstricheGueltig(f.striche, f.laenge), f.erwartet);
}

TEST(Schlagraster, SchlaegeUndTempoAusLaenge) {
    // Rounds to the nearest beat: 100000 / 24000 = 4.17 gives 4, 100000 / 22050 = 4.54 gives 5.
    // The result never drops below 1 in these cases, even for a loop of 1000 samples or a tempo of
    // 0.
    EXPECT_EQ(S::schlaegeJeRunde(100000, 48000, 120), 4);
    EXPECT_EQ(S::schlaegeJeRunde(100000, 44100, 120), 5);
    EXPECT_EQ(S::schlaegeJeRunde(100000, 48000, 0), 1);
    EXPECT_EQ(S::schlaegeJeRunde(1000, 48000, 120), 1);
    EXPECT_EQ(S::schlaegeJeRunde(100000, 0, 120), 1);

    // Picks the whole number of beats closest to the given tempo: 2 s at 100 BPM hold 3.33 beats,
    // so 3, which makes 90 BPM. At 0.1 s the count rounds to 0 and there is no tempo.
    EXPECT_EQ(S::tempoAusLaenge(2, 100), 90.0);
    EXPECT_EQ(S::tempoAusLaenge(2, 130), 120.0);
    EXPECT_FALSE(S::tempoAusLaenge(0.1, 100));
    EXPECT_FALSE(S::tempoAusLaenge(0, 100));
    EXPECT_FALSE(S::tempoAusLaenge(2, 0));
}

TEST(Schlagraster, TempoAusKlicks) {
    for (double rate : {48000.0, 44100.0}) {
        const int64_t n = static_cast<int64_t>(2 * rate);
        std::vector<int64_t> acht, fuenf;
        for (int64_t k = 0; k < 8; ++k) acht.push_back(k * n / 8);
        for (int64_t k = 0; k < 5; ++k) fuenf.push_back(k * n / 5);
        EXPECT_EQ(S::tempo(Testsignal::klicks(n, acht), rate), 120.0) << rate;
        EXPECT_FALSE(S::tempo(Testsignal::klicks(n, fuenf), rate)) << rate;
    }
}

TEST(Schlagraster, Taktvergleich) {
    const auto e = gleichStark({480, 24480, 48480, 72480});
    struct Fall { double stellung; double rate; int64_t zaehler; int64_t phase; S::Taktvergleich erwartet; };
    // Onsets 480 samples late at 48 kHz are 10 ms late. At double rate they arrive after 240
    // samples, which is 5 ms, and the loop lasts two beats instead of four. In the last row the
    // phase is 480 too, so onsets and beats coincide.
    const Fall faelle[] = {
        {0, 1, 1000, 1000, {10, 0, 4, 4}},
        {0, 2, 1000, 1000, {5, 0, 2, 4}},
        // The play head 240 samples in: every onset comes 240 sooner.
        {240, 1, 0, 0, {5, 0, 4, 4}},
        {0, 1, 0, 480, {0, 0, 4, 4}},
    };
    for (auto f : faelle)
        EXPECT_EQ(S::taktvergleich(e, 96000, f.stellung, f.rate, f.zaehler, f.phase, 24000, 48000, 4), f.erwartet);
    EXPECT_FALSE(S::taktvergleich(e, 96000, 0, 1, 0, 0, 24000, 48000, 0));
    EXPECT_FALSE(S::taktvergleich(e, 96000, 0, 0, 0, 0, 24000, 48000, 4));
    EXPECT_FALSE(S::taktvergleich({e.begin(), 3}, 96000, 0, 1, 0, 0, 24000, 48000, 4));
}

TEST(Schlagraster, Drehen) {
    const std::vector<float> w{1, 2, 3, 4};
    struct Fall { int64_t um; std::vector<float> erwartet; };
    // Sample number um becomes the first. Amounts beyond the length wrap, so 9 acts like 1 on four
    // samples.
    const std::vector<Fall> faelle = {{1, {2, 3, 4, 1}}, {-1, {4, 1, 2, 3}}, {4, w}, {0, w}, {9, {2, 3, 4, 1}}};
    for (const auto& f : faelle) EXPECT_EQ(S::drehen(w, f.um), f.erwartet) << f.um;
    EXPECT_TRUE(S::drehen(std::vector<float>{}, 3).empty());
}

TEST(Schlagraster, AusschneidenMitBlenden) {
    for (double rate : {48000.0, 44100.0}) {
        const int64_t h = rate == 48000 ? 144 : 132;  // 3 ms, truncated
        const std::vector<float> eins(48000, 1.0f);

        // The gain at distance j from the joint is j / h, on both sides: 0 at the joint, 143 / 144
        // at 48 kHz for the last faded sample, then 1.
        const auto r = S::ausschneiden(eins, 1000, 2000, rate, std::nullopt);
        ASSERT_EQ(r.size(), 47000u);
        EXPECT_EQ(r[999], 0.0f);                                          // last before the joint
        EXPECT_FLOAT_EQ(r[1000 - h], static_cast<float>(h - 1) / static_cast<float>(h));
        EXPECT_EQ(r[999 - h], 1.0f);
        EXPECT_EQ(r[1000], 0.0f);                                         // first after the joint
        EXPECT_FLOAT_EQ(r[1000 + h - 1], static_cast<float>(h - 1) / static_cast<float>(h));
        EXPECT_EQ(r[1000 + h], 1.0f);

        // With a full length given, the 1000 samples cut out return as silence at the end.
        const auto voll = S::ausschneiden(eins, 1000, 2000, rate, 48000);
        ASSERT_EQ(voll.size(), 48000u);
        EXPECT_EQ(voll[46999], 1.0f);
        EXPECT_EQ(voll[47000], 0.0f);
        EXPECT_EQ(voll[47999], 0.0f);

        EXPECT_EQ(S::ausschneiden(eins, 2000, 1000, rate, std::nullopt), eins);

        const auto vorn = S::ausschneiden(eins, 0, 1000, rate, std::nullopt);
        ASSERT_EQ(vorn.size(), 47000u);
        EXPECT_EQ(vorn[0], 0.0f);
        EXPECT_EQ(vorn[h], 1.0f);
        EXPECT_EQ(vorn.back(), 1.0f);  // no fade-out at the loop end
    }
    EXPECT_EQ(S::ausschneiden(std::vector<float>{1, 2, 3}, -5, 99, 48000, std::nullopt), std::vector<float>{});
}

TEST(Schlagraster, TaktstricheGedreht) {
    constexpr int64_t gross = std::numeric_limits<int64_t>::max();
    struct Fall { std::vector<int64_t> striche; int64_t eins; int64_t laenge; std::vector<int64_t> erwartet; };
    // Line number eins becomes the new start. In the second row 24000 is subtracted, and -100, the
    // same place as 95900, ends up last at 71900. A line number outside the list or a length of 0
    // leaves it alone.
    const std::vector<Fall> faelle = {
        {{0, 24000, 48000, 72000}, 2, 96000, {0, 24000, 48000, 72000}},
        {{-100, 24000, 48000, 72000}, 1, 96000, {0, 24000, 48000, 71900}},
        {{0, 24000}, 2, 96000, {0, 24000}},
        {{0, 24000}, -1, 96000, {0, 24000}},
        {{0, 24000}, 1, 0, {0, 24000}},
        {{-gross, 0, gross}, 2, 100, {-gross, 0, gross}},  // would overflow: unchanged
    };
    for (const auto& f : faelle) EXPECT_EQ(S::taktstricheGedreht(f.striche, f.eins, f.laenge), f.erwartet);
}

TEST(Schlagraster, EinsaetzeGedreht) {
    const std::vector<Einsatz> e{{100, 0.5f}, {90000, 0.25f}};
    EXPECT_EQ(S::einsaetzeGedreht(e, 1000, 96000), (std::vector<Einsatz>{{89000, 0.25f}, {95100, 0.5f}}));
    EXPECT_EQ(S::einsaetzeGedreht(e, 1000, 0), e);
    // Subtracting the smallest int64_t from a position would overflow, so the shift has to be
    // reduced to the loop length first.
    EXPECT_EQ(S::einsaetzeGedreht(e, std::numeric_limits<int64_t>::min(), 96000),
              S::einsaetzeGedreht(e, std::numeric_limits<int64_t>::min() % 96000, 96000));
}

// Rates and tempi from outside may be anything; none may reach an integer
// conversion (which would stop the process). Nothing sensible comes back.
TEST(Schlagraster, UnbrauchbareZahlenHaltenNichtAn) {
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    const auto w = Testsignal::klicks(96000, {0, 24000, 48000, 72000});
    const auto e = gleichStark({0, 24000, 48000, 72000});
    // 0 and 1e300 are finite, so a check for NaN and infinity alone would not stop them.
    for (double x : {nan, inf, -inf, 0.0, 1e300}) {
        EXPECT_FALSE(S::ausrichtung(w, x, 120)) << x;
        EXPECT_FALSE(S::ausrichtung(w, 48000, x)) << x;
        EXPECT_FALSE(S::tempo(w, x)) << x;
        EXPECT_EQ(S::schlaegeJeRunde(96000, x, 120), 1) << x;
        EXPECT_FALSE(S::tempoAusLaenge(x, 120)) << x;
        EXPECT_LE(S::taktstricheVorschlag(e, 96000, x, 120, 4).size(), 1u) << x;
        // The rate only sets the fade length here; the ten samples are removed whatever it is.
        EXPECT_EQ(S::ausschneiden(w, 10, 20, x, std::nullopt).size(), w.size() - 10);
        (void)S::einsaetze(w, x, S::Feinheit::autoslice(x));
        (void)S::taktvergleich(e, 96000, x, 1, 0, 0, 24000, 48000, 4);
    }
}
