/*
 * Checks an onset detector that takes audio in blocks and reports the start of each frame that
 * suddenly gets louder. The helpers build silence with short bursts and feed it in chosen block
 * sizes, and the tests compare reported with expected sample positions. The detector carries
 * partial frames, its envelope and its dead time from call to call, so a case that counts from
 * zero needs a fresh or reset instance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "AllokationsZaehler.h"
#include "Schnalzerkennung.h"

namespace {

// Copies into a vector because std::span has no operator== for EXPECT_EQ to use.
std::vector<int64_t> liste(std::span<const int64_t> v) { return {v.begin(), v.end()}; }

// Silence with loud 5 ms bursts (decaying noise-like ringing) at the given
// sample positions.
std::vector<float> schnalzer(double rate, int64_t laenge, const std::vector<int64_t>& stellen) {
    std::vector<float> s(static_cast<size_t>(laenge), 0.0f);
    // 240 samples at 48 kHz, 220 at 44.1 kHz. Both fit into the frames used below, so a burst that
    // starts on a frame stays inside it.
    const auto dauer = static_cast<int64_t>(rate * 0.005);
    for (int64_t st : stellen)
        for (int64_t i = 0; i < dauer && st + i < laenge; ++i)
            s[st + i] = 0.8f * std::exp(-static_cast<float>(i) / (0.002f * static_cast<float>(rate))) *
                        std::sin(static_cast<float>(i) * 1.3f + std::sin(static_cast<float>(i) * 0.37f) * 3.0f);
    return s;
}

// Cycles through groessen and joins what the calls return. At least one size must be above zero: a
// block of 0 does not advance i, so a list of zeros would loop forever.
std::vector<int64_t> inBloecken(Schnalzerkennung& k, const std::vector<float>& s, const std::vector<size_t>& groessen) {
    std::vector<int64_t> alle;
    size_t i = 0, g = 0;
    while (i < s.size()) {
        const size_t n = std::min(groessen[g++ % groessen.size()], s.size() - i);
        const auto neu = k.verarbeite(std::span<const float>(s).subspan(i, n));
        EXPECT_TRUE(std::is_sorted(neu.begin(), neu.end()));
        alle.insert(alle.end(), neu.begin(), neu.end());
        i += n;
    }
    return alle;
}

}  // namespace

TEST(Schnalzerkennung, PositionenUnabhaengigVonDerBlockgroesse) {
    for (double rate : {48000.0, 44100.0}) {
        const auto rahmen = [](int64_t r) { return r * 256; };
        // Snaps a bit over half a second apart, each starting on a frame.
        const std::vector<int64_t> stellen{rahmen(3), rahmen(100), rahmen(200), rahmen(301)};
        const auto s = schnalzer(rate, rahmen(400), stellen);

        Schnalzerkennung ganz(rate, 256);
        EXPECT_EQ(liste(ganz.verarbeite(s)), stellen) << rate;
        EXPECT_EQ(ganz.einsaetze(), stellen);

        // 255 and 257 let the frame boundary drift by one sample per block, 1 completes a frame
        // only every 256th call, and the last pattern mixes in an empty block.
        const std::vector<std::vector<size_t>> muster{{1}, {100}, {128}, {255}, {256}, {257}, {1000}, {0, 7, 300, 64, 513}};
        for (const auto& m : muster) {
            Schnalzerkennung k(rate, 256);
            EXPECT_EQ(inBloecken(k, s, m), stellen) << rate << " Blockmuster ab " << m.front();
            EXPECT_EQ(k.einsaetze(), stellen);
            EXPECT_EQ(k.gesamtVerarbeitet(), static_cast<int64_t>(s.size()));
        }
    }
}

TEST(Schnalzerkennung, AnalyseErstMitGanzemRahmen) {
    Schnalzerkennung k(48000.0, 256);
    const std::vector<float> laut(100, 0.5f);
    EXPECT_TRUE(k.verarbeite(laut).empty());
    EXPECT_TRUE(k.verarbeite(laut).empty());
    EXPECT_EQ(k.gesamtVerarbeitet(), 200);
    // The third block completes the first frame, which starts at 0.
    EXPECT_EQ(liste(k.verarbeite(laut)), std::vector<int64_t>{0});
    EXPECT_TRUE(k.verarbeite({}).empty());
    EXPECT_EQ(k.gesamtVerarbeitet(), 300);
}

TEST(Schnalzerkennung, DauertonNurAmAnfang) {
    for (double rate : {48000.0, 44100.0}) {
        std::vector<float> s(static_cast<size_t>(rate * 2), 0.0f);
        // The tone starts on frame 20 and lasts about 1.9 s, far beyond the 0.12 s dead time, so
        // the dead time alone cannot explain a single onset.
        for (size_t i = 5120; i < s.size(); ++i)
            s[i] = 0.5f * std::sin(2.0f * std::numbers::pi_v<float> * 1000.0f * static_cast<float>(i) / static_cast<float>(rate));
        Schnalzerkennung k(rate, 256);
        EXPECT_EQ(liste(k.verarbeite(s)), std::vector<int64_t>{5120}) << rate;
    }
}

TEST(Schnalzerkennung, LeiseUnterDerUntergrenze) {
    std::vector<float> s(48000, 0.0f);
    // Every frame has an RMS of 0.015. A first frame at 0.5 does trigger on the empty envelope, so
    // it takes an absolute floor to hold this one back.
    for (size_t i = 0; i < s.size(); ++i) s[i] = (i % 2 ? 0.015f : -0.015f);
    Schnalzerkennung k(48000.0, 256);
    EXPECT_TRUE(k.verarbeite(s).empty());
}

TEST(Schnalzerkennung, Totzeit) {
    // Frame lengths that divide the dead time (5760 samples at 48 kHz, 5292 at
    // 44.1 kHz), so a snap can sit exactly one dead time after the first.
    struct Fall {
        double rate;
        int64_t rahmen;
        int64_t totzeit;
    };
    for (const Fall f : {Fall{48000.0, 240, 5760}, Fall{44100.0, 252, 5292}}) {
        struct Abstand {
            int64_t proben;
            bool zweiterGemeldet;
        };
        // One frame short of the dead time is dropped, exactly the dead time is reported. The
        // third gap is 0.1 s cut to whole frames: 4800 samples at 48 kHz, 17 * 252 = 4284 at 44.1
        // kHz.
        for (const Abstand a : {Abstand{f.totzeit - f.rahmen, false}, Abstand{f.totzeit, true},
                                Abstand{static_cast<int64_t>(f.rate * 0.1) / f.rahmen * f.rahmen, false}}) {
            const auto s = schnalzer(f.rate, 3 * f.totzeit, {f.rahmen, f.rahmen + a.proben});
            Schnalzerkennung k(f.rate, f.rahmen);
            std::vector<int64_t> erwartet{f.rahmen};
            if (a.zweiterGemeldet) erwartet.push_back(f.rahmen + a.proben);
            EXPECT_EQ(liste(k.verarbeite(s)), erwartet) << f.rate << " Abstand " << a.proben;
        }
    }
}

TEST(Schnalzerkennung, SchwelleIstStreng) {
    // Constant frames have exact RMS values: 0.125, then 6 x 0.125 = 0.75.
    struct Fall {
        float zweiter;
        bool gemeldet;
    };
    for (const Fall f : {Fall{0.75f, false}, Fall{0.7501f, true}}) {
        Schnalzerkennung k(48000.0, 256);
        // Otherwise the second frame, only 256 samples after the first onset, would fall into the
        // dead time and 0.7501 would go unreported.
        k.mindestAbstandSetzen(0.0);
        std::vector<float> s(256, 0.125f);
        s.resize(512, f.zweiter);
        std::vector<int64_t> erwartet{0};
        if (f.gemeldet) erwartet.push_back(256);
        EXPECT_EQ(liste(k.verarbeite(s)), erwartet) << f.zweiter;
    }
}

TEST(Schnalzerkennung, ZuruecksetzenZaehltVonNull) {
    Schnalzerkennung k(48000.0, 256);
    const auto s = schnalzer(48000.0, 20000, {2560});
    k.verarbeite(std::span<const float>(s).first(1000));
    k.verarbeite(s);
    // Makes sure the reset has something to clear. The 21000 samples so far also leave 8 over
    // after 82 frames, which would shift the next frames if kept.
    ASSERT_FALSE(k.einsaetze().empty());
    k.zuruecksetzen();
    EXPECT_EQ(k.gesamtVerarbeitet(), 0);
    EXPECT_TRUE(k.einsaetze().empty());
    // The envelope is empty again, the carried-over rest gone.
    EXPECT_EQ(liste(k.verarbeite(s)), std::vector<int64_t>{2560});
}

TEST(Schnalzerkennung, KaputteProbenVergiftenNichts) {
    Schnalzerkennung k(48000.0, 256);
    std::vector<float> s(2560, 0.0f);
    s[300] = NAN;
    s[900] = INFINITY;
    const auto danach = schnalzer(48000.0, 20000, {2560});
    // The bad samples lie in frames 1 and 3, and 2560 is ten whole frames, so the snap still
    // starts on a frame. NaN compares false and an infinite level cannot be exceeded, so either
    // one kept in the envelope could hide the snap.
    s.insert(s.end(), danach.begin(), danach.end());
    EXPECT_EQ(liste(k.verarbeite(s)), std::vector<int64_t>{2560 + 2560});
}

TEST(Schnalzerkennung, OhneRahmenlaengeNurZaehlen) {
    // A frame length of 0 turns detection off while the sample count goes on.
    Schnalzerkennung k(48000.0, 0);
    const std::vector<float> laut(1000, 0.5f);
    EXPECT_TRUE(k.verarbeite(laut).empty());
    EXPECT_EQ(k.gesamtVerarbeitet(), 1000);
}

// The input tap calls the detector on its real-time thread: finding onsets,
// carrying rests over and resetting must not touch the heap.
TEST(Schnalzerkennung, AllokiertNichts) {
    for (const double rate : {44100.0, 48000.0}) {
        Schnalzerkennung k(rate, 256);
        const auto s = schnalzer(rate, 48000, {2560, 20000, 40000});
        int64_t gefunden = 0;
        // Created after k and s so that their memory is not counted. The loop adds up sizes
        // because liste() would allocate.
        AllokationsZaehler::Messung m;
        for (int runde = 0; runde < 3; ++runde) {
            k.zuruecksetzen();
            for (size_t i = 0; i < s.size(); i += 300)
                gefunden += static_cast<int64_t>(k.verarbeite(std::span<const float>(s).subspan(i, std::min<size_t>(300, s.size() - i))).size());
        }
        EXPECT_EQ(m.anzahl(), 0) << rate;
        // Three rounds of three snaps; without this a detector that found nothing would pass too.
        EXPECT_EQ(gefunden, 9) << rate;
    }
}
