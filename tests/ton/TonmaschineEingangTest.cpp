// The input tap: mono mix, resampling, recording and snap onsets.

#include <gtest/gtest.h>

#include <cmath>

#include "MaschinenHilfen.h"
#include "Schnalzerkennung.h"
#include "Umtastung.h"

using maschine::Aufbau;

namespace {

// Started with input; recordings start at once and skip nothing.
void bereit(Aufbau& a) {
    // Set before the start, since the build applies it: 0 means no compensation, while a negative
    // value would take the measured latency.
    a.einstellungen.latenz = 0.0;
    a.m->starten();
    // Without quantising, a klick starts or ends the recording at once, so the tests need no
    // rendering to reach a beat.
    a.m->quantisierenSetzen(false);
}

// A burst of up to 240 samples at bei, cut off at the end of the vector. The sine makes its first
// sample 0, so the sound begins at bei + 1.
std::vector<float> schnalzer(int64_t laenge, int64_t bei) {
    std::vector<float> s(static_cast<size_t>(laenge), 0.0f);
    for (int64_t i = 0; i < 240 && bei + i < laenge; ++i)
        s[static_cast<size_t>(bei + i)] = 0.8f * std::exp(-static_cast<float>(i) / 60.0f) * std::sin(static_cast<float>(i) * 1.7f);
    return s;
}

}  // namespace

TEST(TonmaschineEingang, KanaeleWerdenGemittelt) {
    struct Fall {
        std::string einstellung;
        int64_t kanalzahl;
        std::vector<size_t> gemittelt;
    };
    // The setting counts channels from 1, the expected indices from 0. With 3+4 on a two-channel
    // input neither exists, and the first channel is taken instead.
    const Fall faelle[] = {{"1+2", 2, {0, 1}}, {"2", 2, {1}}, {"3+4", 2, {0}}, {"1+3", 3, {0, 2}}, {"1+2+3", 3, {0, 1, 2}}};
    for (const auto& f : faelle) {
        Aufbau a;
        a.einstellungen.kanaele = f.einstellung;
        a.treiber.lage.eingangKanaele = f.kanalzahl;
        bereit(a);
        std::vector<std::vector<float>> kanaele;
        for (int64_t k = 0; k < f.kanalzahl; ++k) kanaele.push_back(maschine::rauschen(512 * 20, static_cast<uint32_t>(k + 3)));
        a.m->klick(0);
        for (size_t ab = 0; ab < kanaele[0].size(); ab += 512) {
            std::vector<std::span<const float>> block;
            for (const auto& k : kanaele) block.push_back(std::span<const float>(k).subspan(ab, 512));
            ASSERT_TRUE(a.treiber.eingabeBlock(block, 48000.0));
        }
        a.m->klick(0);
        const auto werte = a.m->abtastwerte(0).werte;
        ASSERT_EQ(werte.size(), kanaele[0].size()) << f.einstellung;
        for (size_t i = 0; i < werte.size(); ++i) {
            float summe = 0.0f;
            for (const size_t k : f.gemittelt) summe += kanaele[k][i];
            // Exact comparison works because the sum is formed in channel order and divided once;
            // another order of the float operations could round differently.
            ASSERT_EQ(werte[i], summe / static_cast<float>(f.gemittelt.size())) << f.einstellung << " bei " << i;
        }
    }
}

// Input at 44.1 kHz into a core at 48 kHz: every block is resampled on its
// own; half a hertz off is no difference.
TEST(TonmaschineEingang, FremdeEingangsrateWirdUmgetastet) {
    struct Fall {
        double rate;
        size_t jeBlock;
    };
    // 512 frames at 44.1 kHz become 512 * 48000 / 44100 = 557.3, so 557 samples; at 96 kHz they
    // become 256. 48000.5 Hz counts as equal and passes through unchanged.
    for (const auto& f : {Fall{44100.0, 557}, Fall{48000.5, 512}, Fall{96000.0, 256}}) {
        Aufbau a;
        bereit(a);
        const auto signal = maschine::rauschen(512 * 40);  // longer than the shortest recording at any rate
        a.m->klick(0);
        std::vector<float> erwartet;
        for (size_t ab = 0; ab < signal.size(); ab += 512) {
            const auto block = std::span<const float>(signal).subspan(ab, 512);
            const std::span<const float> kanaele[] = {block, block};
            ASSERT_TRUE(a.treiber.eingabeBlock(kanaele, f.rate));
            const auto u = f.jeBlock == 512 ? std::vector<float>(block.begin(), block.end())
                                            : Umtastung::linear(block, f.rate, 48000.0);
            ASSERT_EQ(u.size(), f.jeBlock);
            // Each block's fraction is dropped rather than carried: 40 blocks give 22280 samples
            // at 44.1 kHz, where resampling in one go would give about 22291.
            erwartet.insert(erwartet.end(), u.begin(), u.end());
        }
        a.m->klick(0);
        EXPECT_EQ(a.m->abtastwerte(0).werte, erwartet) << f.rate;
    }
}

// A block larger than the scratch is taken in pieces, with the same result
// as long as no resampling is involved.
TEST(TonmaschineEingang, GrosserBlockInStuecken) {
    Aufbau a;
    a.treiber.lage.hoechstBlock = 512;
    bereit(a);
    const auto signal = maschine::rauschen(20000);
    a.m->klick(0);
    ASSERT_TRUE(a.treiber.eingabe(signal));
    a.m->klick(0);
    EXPECT_EQ(a.m->abtastwerte(0).werte, signal);
}

// A recording that fills the track inside a block ends in that block and
// raises the content version once; meanwhile the picture shows no progress.
TEST(TonmaschineEingang, VollerPufferEndetImSelbenBlock) {
    for (const double rate : {44100.0, 48000.0}) {
        Aufbau a(rate, 0.25);
        bereit(a);
        const int64_t kapazitaet = static_cast<int64_t>(0.25 * rate);
        a.m->klick(0);
        const auto block = maschine::rauschen(512);
        int64_t gegeben = 0;
        // Stops with less than a block of room: at 44.1 kHz 21 blocks fill 10752 of 11025 samples,
        // at 48 kHz 23 blocks fill 11776 of 12000. The next block therefore crosses the end, and
        // the loop still gets exactly the capacity as its length.
        while (gegeben + 512 <= kapazitaet) {
            ASSERT_TRUE(a.treiber.eingabe(block));
            gegeben += 512;
        }
        const auto vorher = a.m->momentaufnahme().spuren[0];
        EXPECT_EQ(vorher.zustand, Spurzustand::aufnahme);
        EXPECT_EQ(vorher.anteil, 0.0);
        EXPECT_DOUBLE_EQ(a.m->aufnahmeSekunden(0), static_cast<double>(gegeben) / rate);
        ASSERT_TRUE(a.treiber.eingabe(block));
        const auto nachher = a.m->momentaufnahme().spuren[0];
        EXPECT_EQ(nachher.zustand, Spurzustand::wiedergabe) << rate;
        EXPECT_EQ(nachher.laenge, kapazitaet);
        EXPECT_EQ(nachher.fassung, vorher.fassung + 1);
        EXPECT_EQ(a.m->aufnahmeSekunden(0), 0.0);
    }
}

TEST(TonmaschineEingang, OverdubHebtDieFassungJeBlock) {
    Aufbau a;
    bereit(a);
    a.m->laden(1, maschine::rauschen(30000), false);
    a.m->overdub(1, true);
    // Read after overdub is switched on, so only the five blocks are counted.
    const int64_t f0 = a.m->momentaufnahme().spuren[1].fassung;
    for (int k = 0; k < 5; ++k) a.treiber.eingabe(maschine::konstant(512, 0.1f));
    EXPECT_EQ(a.m->momentaufnahme().spuren[1].fassung, f0 + 5);
    EXPECT_TRUE(a.m->momentaufnahme().sicherungen[1]);
}

// Onsets come out as engine-clock positions, once each; listening anew
// resets the detector at its first block.
TEST(TonmaschineEingang, SchnalzerAufDerMaschinenuhr) {
    for (const double rate : {44100.0, 48000.0}) {
        Aufbau a(rate);
        // The input rate has to match, or the start would rebuild the core at the input's rate.
        a.treiber.lage.eingangRate = rate;
        bereit(a);
        const auto block = schnalzer(2560, 1000);
        // A separate detector gives the onset's position p within the block; the engine finds the
        // same p only if its own detector starts fresh.
        Schnalzerkennung frisch(rate, 256);
        const auto fund = frisch.verarbeite(block);
        ASSERT_EQ(fund.size(), 1u);
        const int64_t p = fund[0];

        a.m->hoeren(true);
        a.spielen(4800);
        ASSERT_TRUE(a.treiber.eingabe(block));
        // A block is taken to end at the current clock: after 4800 frames played, its first sample
        // lies at 4800 - 2560 = 2240.
        EXPECT_EQ(a.m->momentaufnahme().einsaetze, std::vector<int64_t>{4800 - 2560 + p}) << rate;
        EXPECT_TRUE(a.m->momentaufnahme().einsaetze.empty());

        a.m->hoeren(false);
        a.spielen(1000);
        ASSERT_TRUE(a.treiber.eingabe(block));  // not listening: nothing
        a.m->hoeren(true);
        a.spielen(1000);
        ASSERT_TRUE(a.treiber.eingabe(block));
        // The clock ran on while not listening: 4800 + 1000 + 1000 = 6800. The same p again shows
        // that the detector was reset.
        EXPECT_EQ(a.m->momentaufnahme().einsaetze, std::vector<int64_t>{6800 - 2560 + p}) << rate;
    }
}

TEST(TonmaschineEingang, PegelDesEingangs) {
    Aufbau a;
    bereit(a);
    // A constant has the same peak and RMS, 0.5, so the expected value fits either measure; 40
    // blocks give the level time to settle.
    for (int k = 0; k < 40; ++k) a.treiber.eingabe(maschine::konstant(512, 0.5f));
    EXPECT_NEAR(a.m->momentaufnahme().eingang, 0.5f, 1e-4f);
}
