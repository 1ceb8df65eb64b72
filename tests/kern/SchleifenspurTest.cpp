/*
 * Drives a loop track through recording, playback, hand control, undo, storage exchange and
 * offline rendering, and compares positions, states and samples with values worked out by hand. A
 * track goes from empty through recording to playback; from there pause, overdub, the hand and the
 * motor tricks act on one play head, while a shadow position keeps the place the loop would have
 * reached without the hand. Most inputs are ramps, so that a sample's value tells where it came
 * from, or constants, so that the output shows nothing but the gain. Later tests hold two routes
 * to the same result against each other, such as blocks against single calls, and several of them
 * compare bit for bit.
 */
#include "Schleifenspur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

#include "AllokationsZaehler.h"
#include "SpurHilfen.h"

namespace {

// For tests whose timing depends on the sample rate: the slip fade, for one, is 144 samples long
// at the first rate and 132 at the second.
constexpr double kSchleifenspurTestRaten[] = {48000.0, 44100.0};

// Gives start, start + 1 and so on. Whole numbers of this size are exact in a float, so the tests
// can compare with == and read a sample's source index from its value. `n` must not be negative,
// because it is cast to an unsigned size.
std::vector<float> aufsteigend(int64_t n, float start = 1.0f) {
    std::vector<float> w(static_cast<size_t>(n));
    std::iota(w.begin(), w.end(), start);
    return w;
}

// Pulls samples one call at a time, which moves the track on. Many tests drop the result and use
// this just to let time pass.
std::vector<float> spiele(Schleifenspur& s, int64_t n) {
    std::vector<float> aus(static_cast<size_t>(n));
    for (auto& v : aus) v = s.naechsterWert();
    return aus;
}

}  // namespace

TEST(Schleifenspur, KonstruktionFolgtDerAbtastrate) {
    struct Fall {
        double rate;
        int64_t kapazitaet;
        int64_t slipBlende;
    };
    // The capacity is rate times seconds, 48000 * 60 = 2,880,000. The fade stays close to 3 ms at
    // both rates: 144 / 48000 is exactly that, 132 / 44100 slightly less.
    for (const Fall f : {Fall{48000.0, 2'880'000, 144}, Fall{44100.0, 2'646'000, 132}}) {
        Schleifenspur s(2, f.rate, 60.0);
        EXPECT_EQ(s.kapazitaet(), f.kapazitaet) << f.rate;
        EXPECT_EQ(s.slipBlende(), f.slipBlende) << f.rate;
        EXPECT_EQ(s.zustand(), Spurzustand::leer);
        EXPECT_EQ(s.laenge(), 0);
        // Reading any index of an empty track has to give silence, since there is no length to
        // wrap the index into.
        EXPECT_EQ(s.wert(5), 0.0f);
    }
}

TEST(Schleifenspur, AufnahmeMitLatenzUeberspringenUndZiellaenge) {
    // 100 input samples valued 1 ... 100, recorded in blocks of 7.
    struct Fall {
        // Skipped input still counts towards the final head position, which is all 100 input
        // samples modulo the length: 100 mod 64 = 36, and 100 mod 120 = 100.
        int64_t ueberspringen, ziel, laenge, stellung;
    };
    const Fall faelle[] = {
        {30, 50, 50, 0},     // samples 31 ... 80 at 0 ... 49; (70 + 30) mod 50
        {30, 120, 120, 100},  // padded with silence from 70 on
        {30, 0, 1, 0},       // a target of 0 gives one sample
        {0, 64, 64, 36},     // a long recording is cut
        {-5, 64, 64, 36},    // a negative skip counts as 0
    };
    const std::vector<float> eingang = aufsteigend(100);
    for (const Fall& f : faelle) {
        // Room for 10,000 samples, so that no case here runs into the capacity.
        Schleifenspur s(0, 1000.0, 10.0);
        s.aufnahmeStarten(f.ueberspringen);
        // Blocks of 7 put the end of a skip of 30 inside the fifth block (indices 28 to 34), so
        // one block is partly dropped and partly kept. The last block has just 2 samples. A false
        // return means that no sample was lost.
        for (size_t i = 0; i < eingang.size(); i += 7)
            EXPECT_FALSE(s.aufnehmen(std::span(eingang).subspan(i, std::min<size_t>(7, eingang.size() - i))));
        s.aufnahmeBeenden(f.ziel);
        const int64_t uebersprungen = std::max<int64_t>(0, f.ueberspringen);
        // Stops the test on a wrong length, because the loop below indexes the samples up to the
        // expected one.
        ASSERT_EQ(s.laenge(), f.laenge) << f.ziel;
        EXPECT_EQ(s.stellung(), static_cast<double>(f.stellung)) << f.ziel;
        EXPECT_EQ(s.zustand(), Spurzustand::wiedergabe);
        EXPECT_EQ(s.aufnahmenFertig(), 1);
        // A finished recording plays at its target rate at once, without a motor run-up.
        EXPECT_EQ(s.antrieb().istRate(), s.antrieb().sollRate());
        const std::vector<float> w = s.abtastwerte();
        for (int64_t i = 0; i < f.laenge; ++i) {
            // With a skip of 30, index 0 holds 31, index 69 holds 100, and from index 70 on the
            // padding must be zero.
            const float soll = i < 100 - uebersprungen ? static_cast<float>(i + 1 + uebersprungen) : 0.0f;
            ASSERT_EQ(w[static_cast<size_t>(i)], soll) << "Ziel " << f.ziel << " bei " << i;
        }
    }
}

TEST(Schleifenspur, VollerPufferMeldetVerlustUndBehaeltDasGeschriebene) {
    Schleifenspur s(0, 1000.0, 0.05);  // 50 samples
    s.aufnahmeStarten(0);
    const std::vector<float> eingang = aufsteigend(60);
    EXPECT_FALSE(s.aufnehmen(std::span(eingang).first(40)));
    // After the first 40 samples there is room for 10 of these 20. Those 10 are kept, and true
    // reports that the rest was lost.
    EXPECT_TRUE(s.aufnehmen(std::span(eingang).subspan(40)));
    EXPECT_EQ(s.zustand(), Spurzustand::aufnahme);  // the group ends it
    // The target is held to the capacity, so 1000 becomes 50 and no silence is added.
    s.aufnahmeBeenden(1000);
    EXPECT_EQ(s.laenge(), 50);
    EXPECT_EQ(s.abtastwerte(), aufsteigend(50));
}

TEST(Schleifenspur, OverdubWickeltUmUndBleibtImBereich) {
    Schleifenspur s(0, 1000.0, 1.0);
    s.setzeInhalt(std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f});
    // The fraction checks that writing begins at the whole index 8 while the head itself keeps its
    // 8.3.
    s.stellungSetzen(8.3);
    s.overdubSetzen(true);
    ASSERT_TRUE(s.overdub());
    // The five samples land on indices 8, 9, 0, 1 and 2. Each old sample is scaled by 0.98 before
    // the input is added, so index 8 would reach 0.49 + 0.9 = 1.39 and is held to 1. The final 0.0
    // still lowers index 2 to 0.49: overdubbing silence fades the loop.
    EXPECT_FALSE(s.aufnehmen(std::vector<float>{0.9f, 0.9f, 0.1f, -0.3f, 0.0f}));
    const std::vector<float> w = s.abtastwerte();
    // Computed in float like the expected samples, because the comparison below is exact.
    const float mitte = 0.5f * 0.98f;
    const std::vector<float> soll{mitte + 0.1f, mitte - 0.3f, mitte, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 1.0f, 1.0f};
    EXPECT_EQ(w, soll);
    EXPECT_EQ(s.stellung(), 8.3);  // the play head does not move

    // Pushed below -1 it stays at -1.
    s.stellungSetzen(5.0);
    // -0.5 * 0.98 - 0.9 = -1.39, which is held to -1.
    s.aufnehmen(std::vector<float>{-0.9f});
    EXPECT_EQ(s.wert(5), -1.0f);

    // Overdub only in playback.
    s.pause();
    // Pausing leaves the track unable to overdub, and asking again is ignored. Input that arrives
    // in this state must leave the loop untouched.
    s.overdubSetzen(true);
    EXPECT_FALSE(s.overdub());
    const std::vector<float> vorher = s.abtastwerte();
    s.aufnehmen(std::vector<float>{0.3f});
    EXPECT_EQ(s.abtastwerte(), vorher);
}

TEST(Schleifenspur, KopfWirdJeAufrufNurEinmalKorrigiert) {
    struct Fall {
        int64_t laenge;
        double start, rate, danach;
        bool gewendet;
    };
    // A step outside the loop is moved by one loop length, and if that is not enough the head goes
    // to 0. So 9 + 2.5 = 11.5 becomes 1.5 and 0.5 - 1 = -0.5 becomes 9.5, but 28 is still outside
    // at 18 and ends at 0.
    const Fall faelle[] = {
        {1, 0.0, 2.0, 0.0, true},     // 2 -> 1 is still outside -> 0
        {10, 9.0, 2.5, 1.5, true},
        {10, 0.5, -1.0, 9.5, true},
        {10, 3.0, 25.0, 0.0, true},   // 28 -> 18 -> 0
        {10, 3.0, 1.0, 4.0, false},
    };
    for (const Fall& f : faelle) {
        Schleifenspur s(0, 48000.0, 1.0);
        s.zeitdehnenSetzen(false);
        s.setzeInhalt(std::vector<float>(static_cast<size_t>(f.laenge), 0.25f));
        s.antrieb().sollRateSetzen(f.rate);
        // Brings the motor to its target before the first sample. The expected positions assume
        // one full step of `rate`, which a motor still running up would not make.
        s.antrieb().starten();
        // Has to come after `setzeInhalt`, which puts the head back to 0.
        s.stellungSetzen(f.start);
        s.naechsterWert();
        EXPECT_EQ(s.stellung(), f.danach) << f.laenge << " " << f.rate;
        // Fetching the wrap flag also clears it, so the second call must give false even after a
        // wrap.
        EXPECT_EQ(s.gewendetAbholen(), f.gewendet);
        EXPECT_FALSE(s.gewendetAbholen());
    }
}

TEST(Schleifenspur, GerendertLaengen) {
    struct Fall {
        int64_t laenge;
        double rate;
        // Without a count, one full pass is rendered: the length divided by the rate, rounded, so
        // 1000 / 3 gives 333. A count replaces that, but an empty loop or a non-finite rate gives
        // no samples even when 10 are asked for.
        std::optional<int64_t> anzahl;
        size_t erwartet;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Fall faelle[] = {
        {1001, 2.0, std::nullopt, 501},  // 500.5 rounds away from zero
        {1000, 1.0, std::nullopt, 1000}, {1000, 0.5, std::nullopt, 2000}, {1000, 3.0, std::nullopt, 333},
        {1000, 1.0, 10, 10},             {1000, 1.0, 0, 0},                {1000, 0.0, std::nullopt, 0},
        {1000, -1.0, std::nullopt, 0},   {1000, nan, 10, 0},               {1000, inf, 10, 0},
        {0, 1.0, 10, 0},
    };
    for (const Fall& f : faelle) {
        Schleifenspur s(0, 48000.0, 1.0);
        s.setzeInhalt(std::vector<float>(static_cast<size_t>(f.laenge), 0.1f));
        EXPECT_EQ(s.gerendert(f.rate, f.anzahl).size(), f.erwartet) << f.laenge << " " << f.rate;
    }
}

TEST(Schleifenspur, GerendertOhneDehnungSpieltDieSchleifeAbIhremAnfang) {
    Schleifenspur s(0, 48000.0, 1.0);
    const std::vector<float> inhalt = SpurHilfen::rauschen(5000);
    s.setzeInhalt(inhalt);
    s.stellungSetzen(1234.0);  // the play head plays no part
    // At rate 1 the samples come through unchanged even with stretching on, so an exact comparison
    // holds.
    EXPECT_EQ(s.gerendert(1.0), inhalt);

    s.zeitdehnenSetzen(false);
    const std::vector<float> doppelt = s.gerendert(2.0, 3000);
    // At rate 2 without stretching, output k is input 2k. The 3000 outputs cover 6000 input
    // positions, so from k = 2500 on they read the loop's start again; this checks the wrap as
    // well as the step.
    for (size_t k = 0; k < doppelt.size(); ++k) ASSERT_EQ(doppelt[k], inhalt[(2 * k) % inhalt.size()]) << k;
}

TEST(Schleifenspur, PausierteSpurKlingtNurUnterDerHand) {
    for (const double rate : kSchleifenspurTestRaten) {
        Schleifenspur s(0, rate, 1.0);
        // A constant loop sounds the same at every position and speed, so each change in the
        // output comes from the track's gain.
        s.setzeInhalt(std::vector<float>(4000, 0.5f));
        s.pause();
        // In pause the output is exact silence and the head stands still.
        for (const float v : spiele(s, 100)) ASSERT_EQ(v, 0.0f);
        EXPECT_EQ(s.stellung(), 0.0);

        // The hand makes a paused track audible and moves its head. The check below asks for just
        // over 1000 of the 2000 samples at rate 1, which leaves room for the hand's smoothed
        // start.
        s.scratch(1.0);
        const std::vector<float> gehalten = spiele(s, 2000);
        for (const float v : gehalten) ASSERT_FLOAT_EQ(v, 0.5f);
        const double gehaltenBei = s.stellung();
        EXPECT_GT(gehaltenBei, 1000.0);

        // Letting go in pause neither sounds nor jumps to the shadow.
        s.scratchEnde();
        for (const float v : spiele(s, 100)) ASSERT_EQ(v, 0.0f);
        EXPECT_EQ(s.stellung(), gehaltenBei);
        // The hand state must be cleared in pause too; otherwise a later start could still be
        // treated as a release.
        EXPECT_FALSE(s.warHand());
    }
}

TEST(Schleifenspur, SlipSpringtZumSchattenUndBlendetEin) {
    for (const double rate : kSchleifenspurTestRaten) {
        Schleifenspur s(0, rate, 1.0);
        const int64_t l = 10000;
        s.setzeInhalt(std::vector<float>(static_cast<size_t>(l), 0.5f));
        s.zeitdehnenSetzen(false);
        spiele(s, 1000);
        s.scratch(0.0);
        spiele(s, 3000);  // the shadow runs on at the target rate (1)
        // Where the held record really stands. It must differ from 4000, or the check of the jump
        // would prove nothing.
        const double stand = s.stellung();
        s.scratchEnde();
        EXPECT_FLOAT_EQ(s.naechsterWert(), 0.5f);  // the release sample itself plays at the old place
        EXPECT_EQ(s.stellung(), 4000.0);      // 1000 + 3000: where the loop would be
        EXPECT_NE(stand, 4000.0);
        // After the jump the motor is at full rate at once. Running up from the hand's rate would
        // make the track fall behind the shadow it has just joined.
        EXPECT_EQ(s.antrieb().istRate(), 1.0);
        const int64_t blende = s.slipBlende();
        const std::vector<float> ein = spiele(s, blende + 1);
        for (int64_t k = 0; k <= blende; ++k) {
            // The gain rises in a line from 0 to 1 over `blende` samples. At 48 kHz, k = 0 gives
            // 0, k = 72 gives half of 0.5, and k = 144 gives the full 0.5, which is why one sample
            // more than the fade is fetched.
            const float soll = 0.5f * (1.0f - static_cast<float>(blende - k) / static_cast<float>(blende));
            ASSERT_FLOAT_EQ(ein[static_cast<size_t>(k)], soll) << rate << " " << k;
        }
    }
}

TEST(Schleifenspur, OhneSlipBleibtDiePlatteUndLaeuftAn) {
    Schleifenspur s(0, 48000.0, 1.0);
    s.setzeInhalt(std::vector<float>(10000, 0.5f));
    // Without slip the shadow is not used on release: the head stays where the hand left it, so
    // there is no jump for a fade to cover.
    s.slipSetzen(false);
    spiele(s, 1000);
    s.scratch(0.0);
    spiele(s, 3000);
    const double stand = s.stellung();
    s.scratchEnde();
    s.naechsterWert();
    EXPECT_LT(s.stellung() - stand, 0.5);  // no jump, the record runs up from the hand's rate
    EXPECT_TRUE(s.antrieb().anlaufNachHand());
    EXPECT_EQ(s.slipEinblenden(), 0);
}

TEST(Schleifenspur, GedrehtSetzen) {
    Schleifenspur s(0, 1000.0, 1.0);
    s.setzeInhalt(aufsteigend(10));
    s.stellungSetzen(7.5);
    // The length check covers the whole call, so the shift of 1.0 is refused together with the
    // samples.
    s.gedrehtSetzen(aufsteigend(9), std::nullopt, 1.0);  // another length: nothing changes
    EXPECT_EQ(s.abtastwerte(), aufsteigend(10));
    EXPECT_EQ(s.stellung(), 7.5);

    // Without an undo copy none is created.
    s.gedrehtSetzen(aufsteigend(10, 11.0f), aufsteigend(10), 4.0);
    EXPECT_EQ(s.abtastwerte(), aufsteigend(10, 11.0f));
    EXPECT_FALSE(s.hatSicherung());
    // The shift is added to the head and wrapped: 7.5 + 4 = 11.5, which is 1.5 in a loop of 10.
    // The shadow moves by the same amount, or the next slip release would jump to the phase from
    // before the rotation.
    EXPECT_EQ(s.stellung(), 1.5);
    EXPECT_EQ(s.schatten(), 1.5);

    // An existing copy is replaced by a fitting one, dropped otherwise.
    s.sicherungSetzen(aufsteigend(10));
    s.gedrehtSetzen(aufsteigend(10, 21.0f), aufsteigend(10, 31.0f), std::nullopt);
    EXPECT_EQ(s.sicherungKopie(), aufsteigend(10, 31.0f));
    // A copy of 3 samples cannot restore a loop of 10. The old copy goes as well, since it belongs
    // to the loop before the rotation.
    s.gedrehtSetzen(aufsteigend(10, 21.0f), aufsteigend(3), std::nullopt);
    EXPECT_FALSE(s.hatSicherung());
}

namespace {

// Storage of the track's size holding `werte` from index 0.
Nullpuffer speicherMit(const Schleifenspur& s, const std::vector<float>& werte) {
    // The exchange functions want storage of exactly the track's size, not of the loop's length.
    // `werte` must fit into it, because the copy below checks no bounds.
    Nullpuffer p(s.speicher().size());
    std::copy(werte.begin(), werte.end(), p.begin());
    // Records how far the buffer has been written. The samples went in through its iterators, so
    // the buffer is told the count here.
    p.beschrieben(werte.size());
    return p;
}

}  // namespace

// Whole loops change by handing storage over: the track keeps the given
// storage itself, the old one comes back, and the track is left as
// `setzeInhalt` would leave it. Storage of another size is refused.
TEST(Schleifenspur, InhaltTauschenGibtDenAltenSpeicherZurueck) {
    Schleifenspur s(0, 1000.0, 1.0);
    s.setzeInhalt(aufsteigend(10));
    s.sicherungSetzen(aufsteigend(10));
    s.stellungSetzen(4.0);
    // The addresses before the exchange show afterwards that the storage itself changed hands and
    // no samples were copied.
    const float* alt = s.speicher().data();

    Nullpuffer p = speicherMit(s, aufsteigend(20, 101.0f));
    const float* neu = p.data();
    ASSERT_TRUE(s.inhaltTauschen(p, 20));
    EXPECT_EQ(s.speicher().data(), neu);
    EXPECT_EQ(p.data(), alt);
    EXPECT_EQ(p[3], 4.0f);  // the old loop, still in the storage that came back
    EXPECT_EQ(s.abtastwerte(), aufsteigend(20, 101.0f));
    EXPECT_EQ(s.zustand(), Spurzustand::wiedergabe);
    EXPECT_EQ(s.stellung(), 0.0);
    // The undo copy belonged to the loop that was handed out and must not survive it.
    EXPECT_FALSE(s.hatSicherung());

    // 5 samples against the track's 1000: the call is refused and the playing loop stays as it
    // was.
    Nullpuffer klein(5);
    EXPECT_FALSE(s.inhaltTauschen(klein, 3));
    EXPECT_EQ(s.abtastwerte(), aufsteigend(20, 101.0f));

    Nullpuffer leer(s.speicher().size());
    // A length of 0 is accepted and leaves the track empty, as if it had been cleared.
    ASSERT_TRUE(s.inhaltTauschen(leer, 0));
    EXPECT_EQ(s.zustand(), Spurzustand::leer);
}

// The rotation by exchange behaves as `gedrehtSetzen`; a replaced undo copy
// comes back to the caller.
TEST(Schleifenspur, GedrehtTauschen) {
    Schleifenspur s(0, 1000.0, 1.0);
    Nullpuffer ohneSchleife = speicherMit(s, aufsteigend(10));
    std::optional<std::vector<float>> keine;
    // An empty track has no loop to rotate and refuses, although the storage has the right size.
    EXPECT_FALSE(s.gedrehtTauschen(ohneSchleife, keine, std::nullopt));

    s.setzeInhalt(aufsteigend(10));
    s.stellungSetzen(7.5);
    Nullpuffer p = speicherMit(s, aufsteigend(10, 11.0f));
    std::optional<std::vector<float>> sicherung = aufsteigend(10);
    ASSERT_TRUE(s.gedrehtTauschen(p, sicherung, 4.0));
    EXPECT_EQ(s.abtastwerte(), aufsteigend(10, 11.0f));
    EXPECT_FALSE(s.hatSicherung());  // none before, none created
    EXPECT_EQ(s.stellung(), 1.5);
    EXPECT_EQ(s.schatten(), 1.5);

    s.sicherungSetzen(aufsteigend(10));
    Nullpuffer q = speicherMit(s, aufsteigend(10, 21.0f));
    // Passed as a variable because the call swaps through it: the new copy goes in and the
    // replaced one comes out, which leaves the freeing to the caller.
    std::optional<std::vector<float>> neue = aufsteigend(10, 31.0f);
    ASSERT_TRUE(s.gedrehtTauschen(q, neue, std::nullopt));
    EXPECT_EQ(s.sicherungKopie(), aufsteigend(10, 31.0f));
    EXPECT_EQ(neue, aufsteigend(10));  // the replaced copy, to be freed by the caller
    EXPECT_EQ(s.stellung(), 1.5);
}

// Only an empty track gives its storage away on its own.
TEST(Schleifenspur, SpeicherTauschenNurOhneInhalt) {
    Schleifenspur s(0, 1000.0, 1.0);
    s.setzeInhalt(aufsteigend(10));
    Nullpuffer p(s.speicher().size());
    EXPECT_FALSE(s.speicherTauschen(p));
    EXPECT_EQ(s.abtastwerte(), aufsteigend(10));
    s.loeschen();
    const float* sauber = p.data();
    ASSERT_TRUE(s.speicherTauschen(p));
    EXPECT_EQ(s.speicher().data(), sauber);
    // `nullAb` is the index from which a buffer is known to be zero. The fresh storage starts at
    // 0, while the one handed out still reports 10: clearing the track did not wipe its samples,
    // so whoever takes that buffer must zero the first 10 before relying on silence.
    EXPECT_EQ(s.speicher().nullAb(), 0u);
    EXPECT_EQ(p.nullAb(), 10u);
}

// A recording made elsewhere and put in: the same loop, position and skip
// as recording the samples block by block, with the latency skip before,
// inside or beyond the samples and with more samples than the track holds.
TEST(Schleifenspur, AufnahmeEinsetzenWieAufnehmen) {
    struct Fall {
        int64_t ueberspringen, anzahl, ziel;
    };
    // The four cases in turn: no skip; a skip inside the samples, which keeps 70; a skip of 150
    // that swallows all 100; and 1480 samples left after the skip for a track that holds 1000.
    for (const Fall f : {Fall{0, 100, 150}, Fall{30, 100, 120}, Fall{150, 100, 40}, Fall{20, 1500, 2000}}) {
        const std::vector<float> eingang = aufsteigend(f.anzahl);
        Schleifenspur eins(0, 1000.0, 1.0);  // 1000 samples
        eins.aufnahmeStarten(f.ueberspringen);
        eins.aufnehmen(eingang);

        Schleifenspur zwei(0, 1000.0, 1.0);
        zwei.aufnahmeStarten(f.ueberspringen);
        // `k` is the part of the skip these samples use up, `w` what remains, cut to the capacity.
        // For 150 and 100 this gives k = 100 and w = 0, so the prepared storage holds nothing.
        const int64_t k = std::min(f.ueberspringen, f.anzahl);
        const int64_t w = std::min<int64_t>(f.anzahl - k, 1000);
        Nullpuffer p = speicherMit(zwei, std::vector<float>(eingang.begin() + k, eingang.begin() + k + w));
        // Gets the full input count, not `w`, because the head and the skip still to come depend
        // on the dropped samples too.
        ASSERT_TRUE(zwei.aufnahmeEinsetzen(p, f.anzahl, f.ueberspringen)) << f.anzahl;
        // Compared before the recordings end as well, so that a difference in the running state is
        // not hidden by what ending does.
        EXPECT_EQ(zwei.stellung(), eins.stellung()) << f.anzahl;
        EXPECT_EQ(zwei.zuUeberspringen(), eins.zuUeberspringen()) << f.anzahl;

        eins.aufnahmeBeenden(f.ziel);
        zwei.aufnahmeBeenden(f.ziel);
        EXPECT_EQ(zwei.laenge(), eins.laenge()) << f.anzahl;
        EXPECT_EQ(zwei.stellung(), eins.stellung()) << f.anzahl;
        EXPECT_EQ(zwei.abtastwerte(), eins.abtastwerte()) << f.anzahl;
    }

    // Only on a track that records and has written nothing yet, with the skip it expects.
    Schleifenspur s(0, 1000.0, 1.0);
    Nullpuffer p(s.speicher().size());
    EXPECT_FALSE(s.aufnahmeEinsetzen(p, 10, 0));
    s.aufnahmeStarten(5);
    // The track was started with a skip of 5, so samples prepared for a skip of 0 would sit in the
    // wrong place.
    EXPECT_FALSE(s.aufnahmeEinsetzen(p, 10, 0));
    const std::vector<float> block = aufsteigend(8);
    // Five of these eight are skipped and three are written, so exchanging the storage now would
    // lose them.
    s.aufnehmen(block);
    EXPECT_FALSE(s.aufnahmeEinsetzen(p, 10, 0));
}

// A short recording on storage an older, longer loop wrote ends with
// silence up to its length, not with the old loop.
TEST(Schleifenspur, AufnahmeEndeLoeschtAltenInhalt) {
    Schleifenspur s(0, 1000.0, 1.0);
    // Longer than the 80 samples recorded below, so stale samples at 30 to 79 would show up as
    // 0.7.
    s.setzeInhalt(std::vector<float>(500, 0.7f));
    s.loeschen();
    s.aufnahmeStarten(0);
    const std::vector<float> eingang = aufsteigend(30);
    s.aufnehmen(eingang);
    s.aufnahmeBeenden(80);
    const std::vector<float> w = s.abtastwerte();
    ASSERT_EQ(w.size(), 80u);
    for (size_t i = 0; i < w.size(); ++i) ASSERT_EQ(w[i], i < 30 ? static_cast<float>(i + 1) : 0.0f) << i;
}

TEST(Schleifenspur, RueckgaengigBrauchtEineKopieDerGleichenLaenge) {
    Schleifenspur s(0, 1000.0, 1.0);
    s.setzeInhalt(aufsteigend(20));
    EXPECT_FALSE(s.rueckgaengig());
    s.sicherungSetzen(aufsteigend(19));
    // A copy of the wrong length can be stored, but both the whole and the piecewise undo refuse
    // to use it.
    EXPECT_FALSE(s.rueckgaengig());
    EXPECT_FALSE(s.rueckgaengigTeil(0, 8));

    s.sicherungSetzen(aufsteigend(20, 100.0f));
    s.overdubSetzen(true);
    // Undo in pieces also ends overdub, so that new input cannot be mixed into ranges already
    // restored.
    EXPECT_TRUE(s.rueckgaengigTeil(0, 8));
    EXPECT_FALSE(s.overdub());
    EXPECT_TRUE(s.rueckgaengigTeil(8, 16));
    // The range is cut at the loop's end, so 16 to 24 restores 16 to 19 and still counts as a
    // success.
    EXPECT_TRUE(s.rueckgaengigTeil(16, 24));
    EXPECT_TRUE(s.rueckgaengigTeil(30, 24));  // an empty range
    // The copy has to last until the final piece is restored; this call ends the undo and drops
    // it.
    s.rueckgaengigAbschliessen();
    EXPECT_EQ(s.abtastwerte(), aufsteigend(20, 100.0f));
    EXPECT_FALSE(s.hatSicherung());

    s.sicherungSetzen(aufsteigend(20));
    EXPECT_TRUE(s.rueckgaengig());
    EXPECT_EQ(s.abtastwerte(), aufsteigend(20));
    EXPECT_FALSE(s.hatSicherung());
}

TEST(Schleifenspur, StueckweisesLadenUndGrenzen) {
    Schleifenspur s(0, 1000.0, 0.02);  // 20 samples
    s.setzeInhalt(aufsteigend(5));
    s.teilSchreiben(aufsteigend(3, 50.0f), 0);  // only while empty
    EXPECT_EQ(s.wert(0), 1.0f);

    s.loeschen();
    s.teilSchreiben(aufsteigend(8), 0);
    s.teilSchreiben(aufsteigend(8, 9.0f), 8);
    s.teilSchreiben(aufsteigend(8, 17.0f), 16);  // 20 ... 24 are dropped
    // Turns the written pieces into a playing loop. The length given is held to the capacity, so
    // 100 becomes 20.
    s.teilAbschliessen(100);
    EXPECT_EQ(s.laenge(), 20);
    EXPECT_EQ(s.abtastwerte(), aufsteigend(20));
    EXPECT_EQ(s.zustand(), Spurzustand::wiedergabe);

    s.teilUeberschreiben(std::vector<float>{-1.0f, -2.0f, -3.0f}, 18);  // the last one is dropped
    EXPECT_EQ(s.wert(18), -1.0f);
    EXPECT_EQ(s.wert(19), -2.0f);
    EXPECT_EQ(s.wert(-1), -2.0f);  // negative indices wrap
    // The range is cut to the loop, and each sample is scaled once: index 19 goes from -2 to -4.
    s.skalieren(0, 100, 2.0f);
    EXPECT_EQ(s.wert(0), 2.0f);
    EXPECT_EQ(s.wert(19), -4.0f);

    // Finishing with a length of 0 empties the track, even though it was playing.
    s.teilAbschliessen(0);
    EXPECT_EQ(s.zustand(), Spurzustand::leer);
}

TEST(Schleifenspur, NichtEndlicheEingabenErreichenDenKopfNie) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Schleifenspur s(0, 48000.0, 1.0);
    const int64_t l = 20000;
    s.setzeInhalt(SpurHilfen::rauschen(l));
    // Each of these values would spread through later sums if it were stored. The setters have to
    // drop them, so the head stays at 0 and the rates and factors at 1.
    s.stellungSetzen(nan);
    s.springen(inf);
    s.antrieb().sollSetzen(nan);
    s.antrieb().sollRateSetzen(nan);
    s.antrieb().anlaufZeitSetzen(0.0);
    s.antrieb().handGlaettungSetzen(nan);
    s.tempoFaktorSetzen(inf);
    s.plattenFaktorSetzen(nan);
    s.gedrehtSetzen(s.abtastwerte(), std::nullopt, nan);
    EXPECT_EQ(s.stellung(), 0.0);
    EXPECT_EQ(s.antrieb().sollRate(), 1.0);
    EXPECT_EQ(s.plattenFaktor(), 1.0);

    // Extreme but finite rates are held; the hand goes to 8.
    s.antrieb().sollSetzen(inf);
    EXPECT_EQ(s.antrieb().sollRate(), Plattenantrieb::kHoechstRate);
    s.antrieb().sollSetzen(1.3);
    // At 1.3 the sound is stretched, so this also shows that none of the refused values, nor the
    // run-up time of 0, reaches the stretching.
    for (int i = 0; i < 20000; ++i) ASSERT_TRUE(std::isfinite(s.naechsterWert()));
    s.scratch(nan);
    // An undefined hand speed counts as a hand holding still, while an infinite one is held to the
    // limit.
    EXPECT_EQ(s.antrieb().handZiel(), 0.0);
    s.scratch(inf);
    EXPECT_EQ(s.antrieb().handZiel(), 8.0);
    spiele(s, 1000);
    s.scratchEnde();
    s.bremsen(nan);  // one sample
    spiele(s, 10);
    EXPECT_EQ(s.kunststueck(), Schleifenspur::Kunststueck::steht());
    s.anwerfen(false);
    // Even an endless backspin must keep the head inside the loop, from 0 up to but not including
    // the length.
    s.backspin(inf);
    spiele(s, 1000);
    EXPECT_GE(s.stellung(), 0.0);
    EXPECT_LT(s.stellung(), static_cast<double>(l));
    EXPECT_EQ(s.wertInterpoliert(nan), 0.0f);
}

TEST(Schleifenspur, EchtzeitAufrufeAllozierenNichts) {
    {
        AllokationsZaehler::Messung m;
        std::vector<int> v(3);
        EXPECT_GE(m.anzahl(), 1);  // the counter itself works
    }

    Schleifenspur s(0, 48000.0, 10.0);
    const std::vector<float> eingang = SpurHilfen::rauschen(48000);
    // Built before measuring, because filling the lists allocates.
    Schnittplan plan;
    for (int64_t k = 0; k < 64; ++k) {
        plan.ziele.push_back(k * 750);
        // 37 and 64 share no factor, so k * 37 mod 64 takes each value from 0 to 63 once and every
        // slice is used exactly once: k = 1 reads from slice 37, k = 2 from slice 10. The 64
        // slices of 750 fill the 48,000 samples.
        plan.quellen.push_back(((k * 37) % 64) * 750);
        plan.laengen.push_back(750);
    }
    s.aufnahmeStarten(100);

    int64_t allokationen = 0;
    {
        AllokationsZaehler::Messung m;
        for (size_t i = 0; i < eingang.size(); i += 512) s.aufnehmen(std::span(eingang).subspan(i, std::min<size_t>(512, eingang.size() - i)));
        s.aufnahmeBeenden(48000);
        for (int i = 0; i < 10000; ++i) s.naechsterWert();  // plain
        s.antrieb().sollSetzen(1.3);
        for (int i = 0; i < 10000; ++i) s.naechsterWert();  // grains
        s.schnittplanSetzen(&plan);
        s.antrieb().sollSetzen(1.2);
        for (int i = 0; i < 10000; ++i) s.naechsterWert();  // slices
        s.overdubSetzen(true);
        s.aufnehmen(std::span(eingang).first(512));
        s.scratch(-2.0);
        for (int i = 0; i < 1000; ++i) s.naechsterWert();
        s.scratchEnde();
        s.bremsen(0.05);
        for (int i = 0; i < 3000; ++i) s.naechsterWert();
        s.backspin(0.05);
        for (int i = 0; i < 3000; ++i) s.naechsterWert();
        s.einsetzen();
        for (int i = 0; i < 1000; ++i) s.naechsterWert();
        // Read inside the measured block, so that the allocations a test macro may make are not
        // counted.
        allokationen = m.anzahl();
    }
    EXPECT_EQ(allokationen, 0);
}

namespace {

// The same step on two tracks, before the next stretch of samples.
void beide(Schleifenspur& a, Schleifenspur& b, const std::function<void(Schleifenspur&)>& f) {
    f(a);
    f(b);
}

// Stricter than ==: it tells 0.0 from -0.0, and it accepts two NaNs with the same bits.
bool bitgleich(float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; }

}  // namespace

// Blocks give the samples of single calls bit for bit, through every
// playback mode: plain, motor run-up, grains, slices, hand, slip, brake,
// backspin with its wait for the downbeat, pause under the hand, silence.
TEST(Schleifenspur, BloeckeGleichenEinzelnenWerten) {
    const int64_t l = 30000;
    const std::vector<float> inhalt = SpurHilfen::rauschen(l, 9);
    Schleifenspur a(0, 48000.0, 1.0), b(0, 48000.0, 1.0);
    beide(a, b, [&](Schleifenspur& s) { s.setzeInhalt(inhalt); });
    const Schnittplan plan = SpurHilfen::gemischterPlan(l, 32);

    int64_t geprueft = 0;
    // `a` gives single samples and `b` the same stretch in blocks. Neither is reset between calls,
    // so each mode starts from the state the previous one left, and an early difference carries on
    // into later stretches.
    const auto vergleichen = [&](int64_t n, int64_t block, const char* was) {
        std::vector<float> einzeln(static_cast<size_t>(n)), bloecke(static_cast<size_t>(n));
        for (auto& v : einzeln) v = a.naechsterWert();
        // The last block may be shorter: 40,000 samples in blocks of 256 end with one of 64.
        for (int64_t ab = 0; ab < n; ab += block) b.naechsteWerte(bloecke.data() + ab, std::min(block, n - ab));
        for (size_t k = 0; k < einzeln.size(); ++k)
            ASSERT_TRUE(bitgleich(einzeln[k], bloecke[k])) << was << " Probe " << k;
        ASSERT_EQ(a.stellung(), b.stellung()) << was;
        ASSERT_EQ(a.gewendetAbholen(), b.gewendetAbholen()) << was;
        ASSERT_EQ(a.wartetAufEins(), b.wartetAufEins()) << was;
        geprueft += n;
    };

    vergleichen(40000, 256, "einfach");
    beide(a, b, [](Schleifenspur& s) { s.antrieb().sollMitAnlauf(1.3); });
    vergleichen(30000, 128, "anlauf und koerner");
    beide(a, b, [&](Schleifenspur& s) { s.schnittplanSetzen(&plan); });
    vergleichen(30000, 512, "stuecke");
    beide(a, b, [](Schleifenspur& s) { s.scratch(-1.5); });
    vergleichen(6000, 100, "hand");
    beide(a, b, [](Schleifenspur& s) { s.scratchEnde(); });
    // 77 does not divide the length of the fade, so the fade ends inside a block and not on its
    // edge.
    vergleichen(6000, 77, "slip");
    beide(a, b, [](Schleifenspur& s) { s.bremsen(0.05); });
    vergleichen(8000, 256, "bremsen");
    beide(a, b, [](Schleifenspur& s) { s.backspin(0.05); });
    vergleichen(8000, 33, "backspin");
    beide(a, b, [](Schleifenspur& s) { s.einsetzen(); });
    vergleichen(8000, 256, "einsetzen");
    beide(a, b, [](Schleifenspur& s) { s.plattenFaktorSetzen(1.1); });
    vergleichen(5000, 256, "plattenfaktor");
    beide(a, b, [](Schleifenspur& s) { s.pause(); });
    vergleichen(3000, 256, "pause");
    beide(a, b, [](Schleifenspur& s) { s.scratch(1.0); });
    vergleichen(3000, 64, "pause unter der hand");
    // A failed ASSERT inside the lambda leaves the lambda, not the test. The sum of all stretches
    // shows that each comparison ran to its end.
    EXPECT_EQ(geprueft, 147000);
}

// The offline rendering from a plain list gives what the track renders.
TEST(Schleifenspur, GerendertInGleichtGerendert) {
    const int64_t l = 20000;
    const std::vector<float> inhalt = SpurHilfen::rauschen(l, 4);
    const Schnittplan plan = SpurHilfen::gemischterPlan(l, 16);
    for (const bool mitPlan : {false, true}) {
        // The last rate steps further than the whole loop of 20,000 samples on each output sample,
        // which puts the wrapping to the test.
        for (const double rate : {1.0, 0.8, 1.3, 25000.0}) {
            Schleifenspur s(0, 48000.0, 1.0);
            s.setzeInhalt(inhalt);
            if (mitPlan) s.schnittplanSetzen(&plan);
            const std::vector<float> soll = s.gerendert(rate, 30000);
            // Filled with 7 so that a sample the rendering fails to write cannot pass for silence.
            std::vector<float> ist(30000, 7.0f);
            Schleifenspur::gerendertIn(inhalt, 48000.0, rate, mitPlan ? &plan : nullptr, 1.0, true, ist);
            ASSERT_EQ(std::memcmp(soll.data(), ist.data(), soll.size() * sizeof(float)), 0) << rate << mitPlan;
        }
    }
    std::vector<float> still(100, 7.0f);
    Schleifenspur::gerendertIn({}, 48000.0, 1.0, nullptr, 1.0, true, still);
    EXPECT_EQ(still, std::vector<float>(100, 0.0f));
    std::vector<float> ohneRate(100, 7.0f);
    // A caller's buffer cannot shrink, so a rate that makes `gerendert` return nothing has to fill
    // it with silence here.
    Schleifenspur::gerendertIn(inhalt, 48000.0, std::nan(""), nullptr, 1.0, true, ohneRate);
    EXPECT_EQ(ohneRate, std::vector<float>(100, 0.0f));
}

// Rendered in uneven pieces, the loop gives the same samples as in one call,
// across the wrap and through the stretch and the slices.
TEST(Schleifenspur, AbspielungInStueckenGleichtEinemStueck) {
    const int64_t l = 20000;
    const std::vector<float> inhalt = SpurHilfen::rauschen(l, 5);
    const Schnittplan plan = SpurHilfen::gemischterPlan(l, 16);
    for (const bool mitPlan : {false, true}) {
        for (const double rate : {1.0, 0.8, 1.3, 25000.0}) {
            std::vector<float> soll(30000);
            Schleifenspur::gerendertIn(inhalt, 48000.0, rate, mitPlan ? &plan : nullptr, 1.0, true, soll);
            std::vector<float> ist(30000, 7.0f);
            Schleifenspur::Abspielung a(inhalt, 48000.0, rate, mitPlan ? &plan : nullptr, 1.0, true);
            size_t ab = 0;
            // The pieces are 2, 5, 14, 41, 122, 365, 1094, then 281 samples long and so on, so
            // their edges fall at irregular places in grains and slices. The + 1 keeps each piece
            // from being empty, which would stop the loop from ending.
            for (size_t n = 1; ab < ist.size(); n = n * 3 + 1) {
                const size_t k = std::min(n % 1500 + 1, ist.size() - ab);
                // The object carries the position and the state of the stretch from one piece to
                // the next; starting afresh at each edge would change the samples.
                a.weiter(std::span<float>(ist).subspan(ab, k));
                ab += k;
            }
            ASSERT_EQ(std::memcmp(soll.data(), ist.data(), soll.size() * sizeof(float)), 0) << rate << mitPlan;
        }
    }
    std::vector<float> still(100, 7.0f);
    Schleifenspur::Abspielung leer({}, 48000.0, 1.0, nullptr, 1.0, true);
    leer.weiter(std::span<float>(still).first(40));
    leer.weiter(std::span<float>(still).subspan(40));
    EXPECT_EQ(still, std::vector<float>(100, 0.0f));
}

// When a rendering stretches: the same samples with the stretch on as off
// within a hair of the recorded speed and with the platter off its own
// speed; other samples elsewhere, a crawl included (a rendering has no
// motor to wait for).
TEST(Schleifenspur, GerendertDehntNurAbseitsDerAufnahmerate) {
    const std::vector<float> inhalt = SpurHilfen::rauschen(20000, 6);
    struct Fall {
        double rate;
        double plattenFaktor;
        bool gedehnt;
    };
    // 1.0004 still counts as the recorded speed and 1.01 does not. With the platter at 0.5 or 2
    // the pitch is meant to follow the record, so the same 1.01 and 0.8 are then left unstretched.
    const Fall faelle[] = {
        {1.0, 1.0, false}, {1.0004, 1.0, false}, {0.9996, 1.0, false}, {1.01, 1.0, true},
        {0.8, 1.0, true},  {0.04, 1.0, true},    {1.01, 0.5, false},   {0.8, 2.0, false},
    };
    for (const Fall& f : faelle) {
        std::vector<float> mit(6000), ohne(6000);
        Schleifenspur::gerendertIn(inhalt, 48000.0, f.rate, nullptr, f.plattenFaktor, true, mit);
        Schleifenspur::gerendertIn(inhalt, 48000.0, f.rate, nullptr, f.plattenFaktor, false, ohne);
        // The two renderings differ in the stretch flag alone, so unequal samples mean that
        // stretching took place.
        EXPECT_EQ(mit != ohne, f.gedehnt) << f.rate << " " << f.plattenFaktor;
    }
}
