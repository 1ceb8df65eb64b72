// Snapshots, beat data and the small reads.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "MaschinenHilfen.h"

using maschine::Aufbau;

// Puts a Tonmaschine into a known state through Aufbau and checks what its read calls report: the
// snapshot, the energy sums, the beat data and the window of newest video track samples. Time
// moves by frame counts: spielen renders output, and treiber.eingabe feeds input blocks. Because
// of that, positions, counters and recorded lengths can be compared exactly, while meters get a
// tolerance or only a lower bound.
TEST(TonmaschineLesen, MomentaufnahmeFelder) {
    for (const double rate : {44100.0, 48000.0}) {
        Aufbau a(rate);
        // A recording made against a playing loop skips the latency first, so only zero latency
        // leaves all 4 * 512 = 2048 fed samples in track 2.
        a.einstellungen.latenz = 0.0;
        a.m->starten();
        a.m->tempoSetzen(120.0, std::nullopt);
        a.m->laden(0, maschine::rauschen(96000), false);
        a.m->laden(1, maschine::rauschen(30000), true);
        a.m->tempoFaktorSetzen(0, 1.5);
        a.m->overdub(0, true);
        a.m->bremsenTaste(0, 0.8, false);
        // With quantising on and a tempo set, the click would leave track 2 waiting for the beat
        // instead of recording.
        a.m->quantisierenSetzen(false);
        a.m->klick(2);  // records at once
        a.spielen(4096);
        for (int k = 0; k < 4; ++k) a.treiber.eingabe(maschine::konstant(512, 0.3f));

        const auto b = a.m->momentaufnahme();
        ASSERT_EQ(b.spuren.size(), 5u);
        EXPECT_EQ(b.spuren[0].zustand, Spurzustand::wiedergabe);
        EXPECT_TRUE(b.spuren[0].overdub);
        EXPECT_GT(b.spuren[0].anteil, 0.0);
        EXPECT_GT(b.spuren[0].pegel, 0.0f);
        EXPECT_EQ(b.spuren[1].zustand, Spurzustand::pause);
        EXPECT_EQ(b.spuren[1].pegel, 0.0f);
        EXPECT_EQ(b.spuren[2].zustand, Spurzustand::aufnahme);
        EXPECT_EQ(b.spuren[2].anteil, 0.0);
        EXPECT_DOUBLE_EQ(a.m->aufnahmeSekunden(2), 2048.0 / rate);
        EXPECT_EQ(b.spuren[3], Tonmaschine::Spurbild{});
        EXPECT_GT(b.summe, 0.0f);
        EXPECT_NEAR(b.eingang, 0.3f, 0.05f);
        // Input blocks don't advance the counter: it holds the 4096 rendered frames, not the 2048
        // samples fed afterwards.
        EXPECT_EQ(b.zaehler, 4096);
        EXPECT_DOUBLE_EQ(b.schlagLaenge, rate * 60.0 / 120.0);
        EXPECT_DOUBLE_EQ(b.hauptSekunden, 96000.0 / rate);
        EXPECT_EQ(b.referenzTempo, 120.0);
        EXPECT_EQ(b.wiedergabeRate, 1.0);
        // Switching overdub on is what gave track 0 its backup; loading alone leaves none, as
        // track 1 shows.
        EXPECT_EQ(b.sicherungen, (std::vector<bool>{true, false, false, false, false}));
        EXPECT_EQ(b.tempoFaktoren[0], 1.5);
        EXPECT_EQ(b.istRaten[1], 0.0);
        EXPECT_EQ(b.kunststuecke[0].art, Schleifenspur::Kunststueck::Art::bremsen);
        EXPECT_EQ(b.kunststuecke, a.m->kunststuecke());
        // Track 2 is still recording, so no finished take is counted yet.
        EXPECT_EQ(b.aufnahmenFertig, (std::vector<int64_t>{0, 0, 0, 0, 0}));
        EXPECT_GT(b.baender.bass + b.baender.mitte + b.baender.hoehe, 0.0f);
    }
}

// Two reads of the rendered energy give the mean square between them: for a
// steady loop the square of the settled meter; a silent track adds nothing,
// and the frames count what was rendered.
TEST(TonmaschineLesen, EnergieZwischenZweiLesungen) {
    Aufbau a;
    a.einstellungen.latenz = 0.0;
    a.m->starten();
    a.m->laden(0, maschine::konstant(48000, 0.5f), false);
    a.spielen(4096);
    // This first read comes after 4096 frames, so the difference to the second leaves out the
    // stretch in which the meter still settles.
    const Tonmaschine::Energie s0 = a.m->energie(0), m0 = a.m->energie(std::nullopt);
    EXPECT_EQ(s0.bilder, 4096);
    a.spielen(8192, 256);
    const Tonmaschine::Energie s1 = a.m->energie(0), m1 = a.m->energie(std::nullopt);
    EXPECT_EQ(s1.bilder, 4096 + 8192);
    // Track and mix count the same frames, so one divisor serves both differences.
    EXPECT_EQ(m1.bilder, s1.bilder);
    const float pegel = a.m->momentaufnahme().spuren[0].pegel;
    ASSERT_GT(pegel, 0.1f);
    EXPECT_NEAR((s1.quadrate - s0.quadrate) / 8192.0, static_cast<double>(pegel) * pegel, 1e-4);
    EXPECT_GT(m1.quadrate - m0.quadrate, 0.0);
    EXPECT_EQ(a.m->energie(1).quadrate, 0.0);
}

TEST(TonmaschineLesen, WiedergaberateBegrenzt) {
    struct Fall {
        std::optional<double> referenz, tempo;
        double rate;
    };
    // The rate is tempo over reference, held within 0.25 to 4: 300 / 60 = 5 gives 4, 10 / 60 =
    // 0.17 gives 0.25, and 90 / 60 = 1.5 passes. If either value is absent the rate is 1.
    const Fall faelle[] = {{std::nullopt, std::nullopt, 1.0}, {std::nullopt, 120.0, 1.0}, {60.0, 300.0, 4.0},
                           {60.0, 10.0, 0.25},                {60.0, 90.0, 1.5},          {60.0, std::nullopt, 1.0}};
    for (const auto& f : faelle) {
        Aufbau a;
        a.m->tempoSetzen(f.tempo, std::nullopt);
        if (f.referenz) a.m->referenzSetzen(*f.referenz);
        EXPECT_DOUBLE_EQ(a.m->momentaufnahme().wiedergabeRate, f.rate) << f.tempo.value_or(-1);
    }
}

TEST(TonmaschineLesen, Taktdaten) {
    Aufbau a;
    a.umgebung.emplace("VINDORA_OHNE_MIKRO", "1");
    a.m->starten();
    a.m->tempoSetzen(100.0, std::nullopt);
    // At 100 bpm a beat is 28800 samples, so this loop holds exactly two.
    a.m->laden(3, maschine::rauschen(57600), false);
    a.m->metronomAnSchleifeLegen();
    a.spielen(1000);
    const auto td = a.m->taktdaten(3);
    EXPECT_EQ(td.laenge, 57600);
    EXPECT_EQ(td.stellung, 1000.0);
    EXPECT_EQ(td.rate, 1.0);
    EXPECT_EQ(td.zaehler, 1000);
    // The phase is a counter value: the loop stands at 1000 when the counter does, so it starts
    // over at 57600.
    EXPECT_EQ(td.phase, 57600);  // beat 0 on the loop start
    EXPECT_DOUBLE_EQ(td.schlagLaenge, 48000.0 * 60.0 / 100.0);
}

// The video turntable's newest samples, read without the lock: what track 4
// gave the mix (alone it is the output), oldest first, at most as many as
// were rendered and as the reader asks for, up to the window's 1024.
TEST(TonmaschineLesen, VideoTonSindDieNeuestenWerteDerSpurVier) {
    Aufbau a;
    a.einstellungen.latenz = 0.0;
    a.m->starten();
    // Twice the window size, so that the later full read is capped by the window and not by the
    // reader's room.
    std::array<float, 2 * Tonmaschine::kVideoTonGroesse> ziel{};
    EXPECT_EQ(a.m->videoTon(ziel), 0u) << "nothing rendered yet";
    a.m->laden(Tonmaschine::kVideoSpur, maschine::rauschen(30000, 5), false);
    // Another track playing stays out of the window.
    a.m->laden(1, maschine::konstant(30000, 0.2f), true);

    std::vector<float> aus = a.spielen(700, 256);
    ASSERT_EQ(a.m->videoTon(ziel), 700u);
    // Rules out a match between two silent buffers.
    ASSERT_GT(*std::max_element(aus.begin(), aus.end()), 0.05f);
    // Exact equality holds because track 1 was loaded paused, which leaves the video track alone
    // in the output.
    for (size_t i = 0; i < 700; ++i) ASSERT_EQ(ziel[i], aus[i]) << i;

    const std::vector<float> mehr = a.spielen(5000, 512);
    aus.insert(aus.end(), mehr.begin(), mehr.end());
    ASSERT_EQ(a.m->videoTon(ziel), Tonmaschine::kVideoTonGroesse);
    // After 700 + 5000 frames the window must hold output samples 4676 to 5699.
    for (size_t i = 0; i < Tonmaschine::kVideoTonGroesse; ++i)
        ASSERT_EQ(ziel[i], aus[aus.size() - Tonmaschine::kVideoTonGroesse + i]) << i;
    std::array<float, 10> wenige{};
    ASSERT_EQ(a.m->videoTon(wenige), 10u);
    // A short reader gets the newest ten, 5690 to 5699, not the first ten of the window.
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(wenige[i], aus[aus.size() - 10 + i]);
}
