/*
 * Checks the onset detector on synthetic loops where the right answer is known in advance, and the
 * presets that set its sensitivity. The click table builds a silent loop per row, puts the clicks
 * in and compares the whole list of positions and strengths. Further tests cover silence and a
 * click hidden under a low tone, which separates the plain analysis from the high-frequency one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Schlaganalyse.h"
#include "Testsignale.h"

using Schlaganalyse::Feinheit;

namespace {
const Feinheit kAutoslice = Feinheit::autoslice(0.5);
}

TEST(Einsaetze, KlickspurenPositionenUndStaerken) {
    struct Fall {
        const char* was;
        double rate;
        int64_t laenge;
        std::vector<std::pair<int64_t, float>> klicks;
        Feinheit feinheit;
        std::vector<Einsatz> erwartet;
    };
    // The lengths 512 and 511 mark the shortest loop that is analysed. In the last row the clicks
    // are 2000 samples or 41.7 ms apart, just over the minimum distance of 40 ms, so both survive.
    const std::vector<Fall> faelle = {
        {"ein Klick", 48000, 48000, {{10000, 0.8f}}, Feinheit::standard, {{10000, 0.8f}}},
        {"ein Klick 44.1", 44100, 44100, {{10000, 0.8f}}, Feinheit::standard, {{10000, 0.8f}}},
        {"ein Klick, Autoslice", 48000, 48000, {{10000, 0.8f}}, kAutoslice, {{10000, 0.8f}}},
        {"vier Staerken", 48000, 96000, {{0, 0.9f}, {24000, 0.3f}, {48000, 0.6f}, {72000, 0.45f}}, Feinheit::standard,
         {{0, 0.9f}, {24000, 0.3f}, {48000, 0.6f}, {72000, 0.45f}}},
        {"vier Staerken 44.1", 44100, 88200, {{0, 0.9f}, {22050, 0.3f}, {44100, 0.6f}, {66150, 0.45f}}, kAutoslice,
         {{0, 0.9f}, {22050, 0.3f}, {44100, 0.6f}, {66150, 0.45f}}},
        // The window of a click at 5 begins in the loop's last samples.
        {"Klick am Anfang", 48000, 48000, {{5, 0.7f}}, Feinheit::standard, {{5, 0.7f}}},
        {"kuerzeste Schleife", 48000, 512, {{256, 0.5f}}, Feinheit::standard, {{256, 0.5f}}},
        {"zu kurz", 48000, 511, {{256, 0.5f}}, Feinheit::standard, {}},
        // 20 ms apart with a 40 ms minimum distance: equal jumps keep the earlier.
        {"gleiche Nachbarn", 48000, 48000, {{10000, 0.5f}, {10960, 0.5f}}, Feinheit::standard, {{10000, 0.5f}}},
        {"lauterer Nachbar", 48000, 48000, {{10000, 0.3f}, {10960, 0.6f}}, Feinheit::standard, {{10960, 0.6f}}},
        {"weit genug", 48000, 48000, {{10000, 0.5f}, {12000, 0.5f}}, Feinheit::standard, {{10000, 0.5f}, {12000, 0.5f}}},
    };
    for (const Fall& f : faelle) {
        std::vector<float> w(static_cast<size_t>(f.laenge), 0.0f);
        for (auto [stelle, staerke] : f.klicks) Testsignal::klick(w, stelle, staerke);
        EXPECT_EQ(Schlaganalyse::einsaetze(w, f.rate, f.feinheit), f.erwartet) << f.was;
    }
}

TEST(Einsaetze, StilleGibtNichts) {
    // 512 is long enough to be analysed, so the empty result here comes from the silence and not
    // from the length check.
    for (int64_t laenge : {512, 48000})
        EXPECT_TRUE(Schlaganalyse::einsaetze(std::vector<float>(static_cast<size_t>(laenge), 0.0f), 48000, kAutoslice).empty());
}

// A quiet click on a loud 50 Hz tone hardly changes the frame energy, but it
// dominates the first difference: only the high-frequency analysis finds it,
// and it reports the difference signal's peak.
TEST(Einsaetze, HoehenFindenKlickAufTiefemTon) {
    for (double rate : {48000.0, 44100.0}) {
        std::vector<float> w(static_cast<size_t>(rate), 0.0f);  // one second: whole periods of 50 Hz
        Testsignal::sinus(w, 50, rate, 0.5f);
        Testsignal::klick(w, 20000, 0.2f);
        Feinheit ohne = kAutoslice;
        ohne.hoehen = false;
        // Onsets elsewhere, or none, are fine without the high-frequency analysis; what must not
        // appear is one within 500 samples of the click.
        for (const Einsatz& e : Schlaganalyse::einsaetze(w, rate, ohne)) EXPECT_GT(std::abs(e.position - 20000), 500) << rate;

        const auto mit = Schlaganalyse::einsaetze(w, rate, kAutoslice);
        ASSERT_EQ(mit.size(), 1u) << rate;
        EXPECT_EQ(mit[0].position, 20000);
        // The tone's own first difference peaks at about 0.5 * 2 * pi * 50 / 48000 = 0.003, so the
        // tolerance of 0.01 covers what it adds to the click.
        EXPECT_NEAR(mit[0].staerke, 0.2f, 0.01f);  // the plain signal peaks near the tone's 0.5
    }
}

TEST(Feinheit, AutoslicePresets) {
    struct Fall { double e; float sprung; float boden; double abstand; };
    // The values run linearly between the ends: at 0.5 the jump is (10 + 1) / 2 = 5.5 dB.
    const Fall faelle[] = {{0, 10, -30, 0.045}, {0.5, 5.5f, -40, 0.035}, {1, 1, -50, 0.025}};
    for (auto f : faelle) {
        const Feinheit p = Feinheit::autoslice(f.e);
        EXPECT_FLOAT_EQ(p.sprungDB, f.sprung) << f.e;
        EXPECT_FLOAT_EQ(p.bodenDB, f.boden) << f.e;
        EXPECT_DOUBLE_EQ(p.abstand, f.abstand) << f.e;
        EXPECT_TRUE(p.hoehen && p.hoechstwertBezug);
    }
    // Out-of-range input is held at the nearest end. NaN needs its own care, since comparisons
    // with it are false and a plain clamp would let it through; it counts as 0.
    EXPECT_EQ(Feinheit::autoslice(2), Feinheit::autoslice(1));
    EXPECT_EQ(Feinheit::autoslice(-1), Feinheit::autoslice(0));
    EXPECT_EQ(Feinheit::autoslice(std::nan("")), Feinheit::autoslice(0));
}
