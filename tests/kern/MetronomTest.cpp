/*
 * Checks the metronome's beat arithmetic on a running sample counter: which samples are beats,
 * where the next ones lie, how the click sounds and how phase and loop position convert into each
 * other. schlag gives a beat's index in the bar or nothing, and is held against worked samples or
 * a formula written out in the test. wert also carries the state of a sounding click, so the tests
 * call it sample by sample in rising order. Where a test sets nothing else, 120 BPM, phase 0 and
 * four beats a bar apply.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "Metronom.h"

// At 48000 Hz and 120 BPM a beat is 24000 samples long. Sample 96000 is beat 4 and so index 0
// again, and -24000 is beat -1, which wraps to 3.
TEST(Metronom, SchlagTabelle) {
    struct Fall {
        double rate;
        double bpm;
        int64_t zaehler;
        std::optional<int64_t> schlag;
    };
    // An empty last member means the sample is no beat. At 44100 Hz and 130 BPM a beat lasts about
    // 20353.85 samples, so beat 4 lies at 81415.38 and falls on 81415. Adding up four rounded
    // beats would give 81416, which must not match.
    const std::vector<Fall> faelle{
        {48000, 120, 0, 0},      {48000, 120, 24000, 1},  {48000, 120, 96000, 0},
        {48000, 120, 24001, {}}, {48000, 120, -24000, 3}, {44100, 120, 22050, 1},
        {44100, 120, 88200, 0},  {44100, 120, 22051, {}}, {44100, 120, -22050, 3},
        // 130 BPM: beat lengths are fractional and each beat is rounded alone.
        {48000, 130, 22154, 1},  {48000, 130, 44308, 2},  {48000, 130, 66462, 3},
        {48000, 130, 22153, {}}, {44100, 130, 20354, 1},  {44100, 130, 40708, 2},
        {44100, 130, 61062, 3},  {44100, 130, 81415, 0},  {44100, 130, 81416, {}},
    };
    for (const auto& f : faelle) {
        Metronom m(f.rate);
        m.bpmSetzen(f.bpm);
        EXPECT_EQ(m.schlag(f.zaehler), f.schlag) << f.rate << " Hz, " << f.bpm << " BPM, Probe " << f.zaehler;
    }
}

TEST(Metronom, KeinAuseinanderlaufenUeberZehnMinuten) {
    for (double rate : {48000.0, 44100.0}) {
        Metronom m(rate);
        m.bpmSetzen(130.0);
        m.phaseSetzen(777);
        const double l = rate * 60.0 / 130.0;
        int64_t letzter = -1, schlaege = 0;
        const auto ende = static_cast<int64_t>(rate * 600.0);
        // The range is half open because beat 1300 falls exactly on its end and must not be
        // counted.
        for (int64_t z = 777; z < 777 + ende; ++z) {
            const auto s = m.schlag(z);
            if (!s) continue;
            if (letzter >= 0) {
                const int64_t abstand = z - letzter;
                // Since each beat is rounded from the phase, neighbours are 22153 or 22154 samples
                // apart at 48000 Hz, and the rounding errors do not add up.
                ASSERT_TRUE(abstand == static_cast<int64_t>(std::floor(l)) || abstand == static_cast<int64_t>(std::ceil(l)))
                    << abstand;
            }
            EXPECT_EQ(*s, schlaege % 4);
            letzter = z;
            ++schlaege;
        }
        // 130 beats a minute, for ten minutes.
        EXPECT_EQ(schlaege, 1300) << rate;
    }
}

TEST(Metronom, NaechsteSchlaege) {
    Metronom m(48000.0);
    EXPECT_EQ(m.naechsteSchlaege(1, 3), (std::vector<int64_t>{24000, 48000, 72000}));
    // The start sample counts: a beat exactly on it is the first one returned.
    EXPECT_EQ(m.naechsteSchlaege(24000, 1), (std::vector<int64_t>{24000}));
    EXPECT_TRUE(m.naechsteSchlaege(0, 0).empty());
    EXPECT_TRUE(m.naechsteSchlaege(0, -2).empty());

    // At a fractional beat length: exactly the beat samples, none skipped.
    for (double rate : {48000.0, 44100.0}) {
        Metronom n(rate);
        n.bpmSetzen(130.0);
        n.phaseSetzen(-5000);
        for (int64_t ab : {int64_t{0}, int64_t{22153}, int64_t{22154}, int64_t{1234567}}) {
            const auto s = n.naechsteSchlaege(ab, 4);
            ASSERT_EQ(s.size(), 4u);
            // Every sample up to the last returned beat goes through schlag, so the two methods
            // must agree between the beats as well as on them.
            for (int64_t z = ab; z <= s.back(); ++z) {
                const bool erwartet = std::find(s.begin(), s.end(), z) != s.end();
                ASSERT_EQ(n.schlag(z).has_value(), erwartet) << rate << " ab " << ab << " bei " << z;
            }
        }
    }
}

TEST(Metronom, KlickKlingtDreissigMillisekunden) {
    for (double rate : {48000.0, 44100.0}) {
        Metronom m(rate);
        m.anSetzen(true);
        const auto schlag = static_cast<int64_t>(rate / 2);  // 120 BPM
        const auto klick = static_cast<int64_t>(std::trunc(rate * 0.03));
        std::vector<float> w;
        // Two beats are rendered because the first beat of the bar and the later ones have
        // different pitches.
        for (int64_t z = 0; z < 2 * schlag; ++z) w.push_back(m.wert(z));

        EXPECT_EQ(w[0], 0.0f);  // the sine starts at phase 0
        // Counts sign changes, two for each period. It starts one sample late because the first
        // sample is exactly 0, counts as not positive and could add a change of its own.
        auto vorzeichenwechsel = [&](int64_t von) {
            int n = 0;
            for (int64_t z = von + 1; z < von + klick - 1; ++z)
                if ((w[z] > 0) != (w[z + 1] > 0)) ++n;
            return n;
        };
        // 30 ms at 1500 Hz: 45 periods on the first beat of the bar; 30 at 1000 Hz after.
        EXPECT_NEAR(vorzeichenwechsel(0), 90, 1) << rate;
        EXPECT_NEAR(vorzeichenwechsel(schlag), 60, 1) << rate;
        // The click sounds up to its last sample, 1439 at 48000 Hz; from 1440 to the next beat the
        // output must be exactly 0.
        EXPECT_NE(w[klick - 1], 0.0f);
        for (int64_t z = klick; z < schlag; ++z) ASSERT_EQ(w[z], 0.0f) << rate << " bei " << z;
        // Loudest near the start, at the gain of 0.6, fading quadratically.
        float spitze = 0;
        for (int64_t z = 0; z < klick; ++z) spitze = std::max(spitze, std::fabs(w[z]));
        EXPECT_NEAR(spitze, 0.6f, 0.02f);
        // Halfway through, the quadratic fade leaves 0.5 * 0.5 = 0.25 of the gain, hence the bound
        // of 0.26.
        EXPECT_LT(std::fabs(w[klick / 2 + 10]), 0.6f * 0.26f);
    }
}

// The position inside a click is kept in the metronome, not worked out from the sample counter, so
// switching off freezes it.
TEST(Metronom, AusgeschaltetSchweigtUndKlickLaeuftSpaeterWeiter) {
    Metronom durch(48000.0), mitPause(48000.0);
    durch.anSetzen(true);
    mitPause.anSetzen(true);
    for (int64_t z = 0; z < 100; ++z) EXPECT_EQ(durch.wert(z), mitPause.wert(z));
    mitPause.anSetzen(false);
    for (int64_t z = 100; z < 200; ++z) ASSERT_EQ(mitPause.wert(z), 0.0f);
    mitPause.anSetzen(true);
    // The paused click picks up where it stopped: 100 samples late.
    for (int64_t z = 200; z < 1000; ++z) ASSERT_EQ(mitPause.wert(z), durch.wert(z - 100)) << z;
}

TEST(Metronom, PhaseUndStellung) {
    struct PhaseFall {
        int64_t zaehler;
        double stellung;
        int64_t laenge;
        double rate;
        int64_t phase;
    };
    // The phase is the counter plus the time left in the loop: 1000 + (96000 - 30000) / 1 = 67000,
    // and at double rate 1000 + 33000 = 34000. A zero length, a rate of zero or below, a NaN
    // position, or a rate so small that the quotient leaves the range of int64_t gives the counter
    // back.
    const std::vector<PhaseFall> phasen{
        {1000, 30000, 96000, 1, 67000}, {1000, 30000, 96000, 2, 34000}, {1000, 30000, 96000, 0, 1000},
        {1000, 30000, 0, 1, 1000},      {1000, 30000, 96000, -1, 1000}, {1000, NAN, 96000, 1, 1000},
        {1000, 30000, 96000, 1e-300, 1000},
    };
    for (const auto& f : phasen)
        EXPECT_EQ(Metronom::phase(f.zaehler, f.stellung, f.laenge, f.rate), f.phase)
            << f.stellung << " " << f.laenge << " " << f.rate;

    // 500 samples before the phase the loop is 500 samples before its end: 96000 - 500 = 95500.
    EXPECT_DOUBLE_EQ(Metronom::stellung(500, 1000, 96000, 1.0), 95500.0);
    EXPECT_DOUBLE_EQ(Metronom::stellung(67000, 67000 - 66000, 96000, 1.0), 66000.0);
    // A zero length and a zero or infinite rate give position 0.
    EXPECT_EQ(Metronom::stellung(500, 1000, 0, 1.0), 0.0);
    EXPECT_EQ(Metronom::stellung(500, 1000, 96000, 0.0), 0.0);
    EXPECT_EQ(Metronom::stellung(500, 1000, 96000, INFINITY), 0.0);
    // Round trip: the loop is at position 0 at the phase found.
    const int64_t p = Metronom::phase(1000, 30000.0, 96000, 1.0);
    EXPECT_DOUBLE_EQ(Metronom::stellung(p, p, 96000, 1.0), 0.0);
    EXPECT_DOUBLE_EQ(Metronom::stellung(1000, p, 96000, 1.0), 30000.0);
}

TEST(Metronom, UngueltigeEinstellungenBleibenFolgenlos) {
    Metronom m(48000.0);
    for (double b : {0.0, -10.0, double(NAN), double(INFINITY)}) m.bpmSetzen(b);
    EXPECT_EQ(m.bpm(), 120.0);
    // Unlike a bad tempo, which is ignored, a bar of 0 beats is raised to 1. Each beat then has
    // index 0, even the one at 24000.
    m.schlaegeJeTaktSetzen(0);
    EXPECT_EQ(m.schlaegeJeTakt(), 1);
    EXPECT_EQ(m.schlag(24000), 0);
    m.lautstaerkeSetzen(NAN);
    EXPECT_EQ(m.lautstaerke(), 0.6f);
}

// The beat test remembers the gap between two beats; it must answer exactly
// like the plain formula whatever order the clock samples come in and
// whatever the tempo and phase did in between.
TEST(Metronom, LueckeAendertKeinErgebnis) {
    // The reference rounds the distance from the phase to the nearest beat number, computes that
    // beat's sample again and accepts z only if it is the same. At 48000 Hz and 130 BPM, 22154
    // gives k = 1 and matches; 22153 also gives k = 1 but does not.
    auto schlicht = [](const Metronom& m, int64_t z) -> std::optional<int64_t> {
        const double l = m.abtastrate() * 60.0 / m.bpm();
        const double l1 = std::max(l, 1.0);
        const int64_t d = z - m.phase();
        const int64_t k = l >= 1.0 ? static_cast<int64_t>(std::round(static_cast<double>(d) / l)) : d;
        if (z != m.phase() + static_cast<int64_t>(std::round(l1 * static_cast<double>(k)))) return std::nullopt;
        const int64_t r = k % m.schlaegeJeTakt();
        // The remainder takes the sign of k: beat -1 gives -1, which is lifted to 3 in a bar of
        // four.
        return r < 0 ? r + m.schlaegeJeTakt() : r;
    };
    for (const double rate : {44100.0, 48000.0}) {
        Metronom m(rate);
        uint32_t x = 7;
        int64_t z = -5000;
        for (int64_t i = 0; i < 400000; ++i) {
            // A fixed start value makes each run see the same sequence; the unsigned overflow
            // wraps by definition.
            x = x * 1664525u + 1013904223u;
            // Tempos range from 60.0 to 299.9 BPM.
            if ((x >> 8) % 20000 == 0) m.bpmSetzen(60.0 + static_cast<double>((x >> 4) % 2400) / 10.0);
            if ((x >> 8) % 30011 == 0) m.phaseSetzen(static_cast<int64_t>((x >> 6) % 50000) - 20000);
            // Mostly the next sample, sometimes a jump either way.
            z += (x >> 9) % 500 == 0 ? static_cast<int64_t>((x >> 12) % 60000) - 30000 : 1;
            ASSERT_EQ(m.schlag(z), schlicht(m, z)) << rate << " bei " << z;
        }
    }
}
