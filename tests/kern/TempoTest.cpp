/*
 * Checks the tempo estimate made from event positions in samples. A helper turns intervals in
 * seconds into positions, and tables pair them with the expected bpm or list input that must give
 * no estimate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Tempo.h"

namespace {

// Event positions from a start at 0 and intervals in seconds.
std::vector<int64_t> einsaetzeAus(const std::vector<double>& abstaende, double rate) {
    std::vector<int64_t> e{0};
    double t = 0.0;
    for (double a : abstaende) {
        // Rounds the running sum and not each interval, so rounding errors do not add up.
        t += a;
        e.push_back(std::llround(t * rate));
    }
    return e;
}

}  // namespace

TEST(Tempo, SchaetztAusAbstaenden) {
    struct Fall {
        const char* was;
        std::vector<double> abstaende;
        double bpm;
    };
    // The median interval sets the bpm, which is doubled or halved when too slow or too fast and
    // rounded to 0.1: 1.5 s is 40 and becomes 80, and an even count averages the middle two, 60 /
    // 0.55 = 109.1. The window counts events, so 8 keep the last seven intervals, three of 0.4 s
    // and four of 0.5 s.
    const std::vector<Fall> faelle{
        {"gleichmaessig 0.5 s", {0.5, 0.5}, 120.0},
        {"40 verdoppelt", {1.5, 1.5}, 80.0},
        {"240 halbiert", {0.25, 0.25}, 120.0},
        {"206.9 halbiert", {0.29, 0.29}, 103.4},
        {"ein Schlag verpasst", {0.5, 0.5, 1.0}, 120.0},
        {"gerader Median", {0.5, 0.6, 0.5, 0.6}, 109.1},
        {"Fenster schneidet die alten ab", {0.4, 0.4, 0.4, 0.4, 0.4, 0.5, 0.5, 0.5, 0.5}, 120.0},
    };
    for (double rate : {48000.0, 44100.0}) {
        for (const auto& f : faelle) {
            const auto e = einsaetzeAus(f.abstaende, rate);
            const auto s = Tempo::schaetze(e, rate, 8);
            ASSERT_TRUE(s) << f.was << " bei " << rate;
            EXPECT_DOUBLE_EQ(s->bpm, f.bpm) << f.was << " bei " << rate;
            EXPECT_EQ(s->phase, e.back()) << f.was;
            EXPECT_EQ(s->anzahl, std::min<int64_t>(static_cast<int64_t>(e.size()), 8)) << f.was;
        }
    }
    // Without the window all nine intervals count and the older tempo wins.
    const auto alle = einsaetzeAus(faelle.back().abstaende, 48000.0);
    // Five of the nine intervals are 0.4 s, and 60 / 0.4 = 150.
    EXPECT_DOUBLE_EQ(Tempo::schaetze(alle, 48000.0, 10)->bpm, 150.0);
}

TEST(Tempo, BeispielMitSchaetzungsWert) {
    const std::vector<int64_t> e{0, 24000, 48000};
    EXPECT_EQ(Tempo::schaetze(e, 48000.0, 8), (Tempo::Schaetzung{120.0, 48000, 3}));
}

TEST(Tempo, KeineSchaetzung) {
    struct Fall {
        const char* was;
        std::vector<int64_t> einsaetze;
        double rate;
        int64_t fenster;
    };
    // Two events give just one interval, which is too few, whether the list or the window is that
    // short. Equal or reversed positions give no positive interval. NaN and infinity need their
    // own cases because a test like rate <= 0 lets both through.
    const std::vector<Fall> faelle{
        {"zwei Ereignisse", {0, 24000}, 48000.0, 8},
        {"keine", {}, 48000.0, 8},
        {"gleiche Positionen", {5, 5, 5, 5}, 48000.0, 8},
        {"rueckwaerts", {48000, 24000, 0}, 48000.0, 8},
        {"Fenster zwei", {0, 24000, 48000}, 48000.0, 2},
        {"negatives Fenster", {0, 24000, 48000}, 48000.0, -1},
        {"Rate null", {0, 24000, 48000}, 0.0, 8},
        {"Rate unendlich", {0, 24000, 48000}, INFINITY, 8},
        {"Rate NaN", {0, 24000, 48000}, NAN, 8},
    };
    for (const auto& f : faelle) EXPECT_FALSE(Tempo::schaetze(f.einsaetze, f.rate, f.fenster)) << f.was;
}
