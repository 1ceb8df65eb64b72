/*
 * Checks the delay and the reverb through the interface they share: a factory or constructor
 * builds an effect for a sample rate, and samples then pass singly through `verarbeite` or in
 * blocks through `verarbeiteBlock`. The share given with each call runs from 0, the input alone,
 * to 1, the effect alone. Both effects carry ring buffers from call to call, so the tests feed an
 * impulse or seeded noise and watch what comes back later.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "Effekte.h"

TEST(Effekte, EffektArtRohwerteTitelIndex) {
    struct Fall { EffektArt art; const char* roh; const char* titel; int64_t index; };
    const Fall faelle[] = {{EffektArt::delay, "delay", "Delay", 0}, {EffektArt::hall, "hall", "Hall", 1}};
    ASSERT_EQ(kAlleEffektArten.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const Fall& f = faelle[i];
        EXPECT_EQ(kAlleEffektArten[i], f.art);
        EXPECT_EQ(rohwert(f.art), f.roh);
        EXPECT_EQ(titel(f.art), f.titel);
        EXPECT_EQ(index(f.art), f.index);
        EXPECT_EQ(effektArtAus(f.roh), f.art);
    }
    for (const char* falsch : {"Delay", "Hall", "", "reverb"}) EXPECT_FALSE(effektArtAus(falsch)) << falsch;
}

TEST(Effekte, FabrikenBauenIhreArt) {
    const VerzoegerungFabrik v;
    const HallFabrik h;
    const EffektFabrik* fabriken[] = {&v, &h};
    for (const EffektFabrik* f : fabriken) {
        auto e = f->erzeuge(48000);
        EXPECT_EQ(e->name(), rohwert(f->art()));
    }
    auto d = v.erzeuge(48000);
    EXPECT_EQ(dynamic_cast<Verzoegerung&>(*d).ringLaenge(), 96000);
}

TEST(Verzoegerung, LaengenFolgenAusRateUndTempo) {
    struct Fall {
        double rate;
        int64_t ring, standard, bei120, bei30;
    };
    // The standard delay is 0.375 s: 0.375 * 44100 = 16537.5 is cut to 16537. A tempo sets one
    // beat of 60 / bpm seconds, so 120 gives 0.5 s. At 30 the beat of 2 s would need the whole
    // ring of 96000 and is held at 95999, one below the ring's length.
    const Fall faelle[] = {{48000, 96000, 18000, 24000, 95999}, {44100, 88200, 16537, 22050, 88199}};
    for (auto f : faelle) {
        Verzoegerung d(f.rate, 2);
        EXPECT_EQ(d.ringLaenge(), f.ring);
        EXPECT_EQ(d.verzoegerung(), f.standard);
        EXPECT_EQ(d.rueckkopplung(), 0.45f);
        d.tempoSetzen(120);
        EXPECT_EQ(d.verzoegerung(), f.bei120);
        EXPECT_DOUBLE_EQ(d.verzoegerungSekunden(), 0.5);
        d.tempoSetzen(30);
        EXPECT_EQ(d.verzoegerung(), f.bei30);
        d.tempoSetzen(std::nullopt);
        EXPECT_EQ(d.verzoegerung(), f.standard);
        // Out-of-contract tempi are held inside the ring rather than trusted.
        d.tempoSetzen(1e-300);
        // One beat would be 6e301 s, more than any int64_t sample count can hold, so the limit has
        // to act before the conversion.
        EXPECT_EQ(d.verzoegerung(), f.ring - 1);
        d.tempoSetzen(1e12);
        EXPECT_EQ(d.verzoegerung(), 1);
    }
    // A ring shorter than the standard delay still holds it inside.
    Verzoegerung kurz(48000, 0.1);
    // 0.1 s at 48 kHz make a ring of 4800, so the standard 18000 is cut to 4799.
    EXPECT_EQ(kurz.verzoegerung(), 4799);
}

TEST(Verzoegerung, ImpulsantwortMitRueckkopplung) {
    for (double rate : {48000.0, 44100.0}) {
        Verzoegerung d(rate, 2);
        d.tempoSetzen(240);  // a quarter second keeps the test short
        const int64_t n = d.verzoegerung();
        std::vector<float> aus;
        for (int64_t i = 0; i <= 3 * n; ++i) aus.push_back(d.verarbeite(i == 0 ? 1.0f : 0.0f, 1.0f));
        for (int64_t i = 0; i <= 3 * n; ++i) {
            // Feedback scales only what is written back, so the first echo has full level: 1 at n,
            // 0.45 at 2n, 0.2025 at 3n. At 240 bpm n is 12000 or 11025. Sample 0 is silent because
            // a share of 1 leaves out the dry impulse.
            const float erwartet = i == n ? 1.0f : i == 2 * n ? 0.45f : i == 3 * n ? 0.45f * 0.45f : 0.0f;
            ASSERT_FLOAT_EQ(aus[static_cast<size_t>(i)], erwartet) << rate << " @" << i;
        }
        EXPECT_FLOAT_EQ(aus[static_cast<size_t>(3 * n)], 0.2025f);
    }
}

TEST(Effekte, AnteilNullGibtDenEingangUndFuelltDieRinge) {
    for (double rate : {48000.0, 44100.0}) {
        std::unique_ptr<Effekt> effekte[] = {VerzoegerungFabrik().erzeuge(rate), HallFabrik().erzeuge(rate)};
        for (auto& e : effekte) {
            std::mt19937 z(7);
            std::uniform_real_distribution<float> w(-1, 1);
            for (int i = 0; i < 2000; ++i) {
                const float x = w(z);
                ASSERT_EQ(e->verarbeite(x, 0.0f), x) << e->name();
            }
            // The rings filled meanwhile: the wet signal carries on.
            float nass = 0;
            // The 2000 noise samples end before the delay's first echo is due after 0.375 s; one
            // second of silence is long enough to hear it.
            for (int i = 0; i < static_cast<int>(rate); ++i) nass = std::max(nass, std::fabs(e->verarbeite(0.0f, 1.0f)));
            EXPECT_GT(nass, 0.01f) << e->name();
        }
    }
}

TEST(Effekte, ZuruecksetzenGibtExakteStille) {
    std::unique_ptr<Effekt> effekte[] = {VerzoegerungFabrik().erzeuge(48000), HallFabrik().erzeuge(48000)};
    for (auto& e : effekte) {
        e->tempoSetzen(100);
        for (int i = 0; i < 50000; ++i) e->verarbeite(std::sin(0.05f * static_cast<float>(i)), 0.7f);
        e->zuruecksetzen();
        // 100000 samples exceed the delay's ring of 96000, so a leftover anywhere in it would be
        // read. A tolerance would let a faint tail pass.
        for (int i = 0; i < 100000; ++i) ASSERT_EQ(e->verarbeite(0.0f, 1.0f), 0.0f) << e->name() << " @" << i;
    }
    // The delay keeps its time and feedback across a reset.
    Verzoegerung d(48000, 2);
    d.tempoSetzen(100);
    d.rueckkopplungSetzen(0.6f);
    d.zuruecksetzen();
    EXPECT_EQ(d.verzoegerung(), 28800);
    EXPECT_EQ(d.rueckkopplung(), 0.6f);
}

TEST(Hall, RingeUndErstesEchoFolgenDerRate) {
    struct Fall {
        double rate;
        std::array<int64_t, 4> kaemme;
        std::array<int64_t, 2> allpaesse;
    };
    // The lengths at 44.1 kHz are scaled by rate / 44100 and cut, not rounded: 1116 * 48000 /
    // 44100 = 1214.7 becomes 1214.
    const Fall faelle[] = {{44100, {1116, 1188, 1277, 1356}, {556, 441}},
                           {48000, {1214, 1293, 1389, 1475}, {605, 480}}};
    for (const Fall& f : faelle) {
        Hall h(f.rate, 0.84f, 0.2f);
        EXPECT_EQ(h.kammLaengen(), f.kaemme);
        EXPECT_EQ(h.allpassLaengen(), f.allpaesse);
        EXPECT_EQ(h.name(), "hall");
        // An impulse first comes back through the shortest comb, a quarter
        // of it through both all-passes.
        const int64_t erstes = f.kaemme[0];
        // The impulse goes in at i = 0 and the loop stops one call short of the echo, which the
        // next call returns.
        for (int64_t i = 0; i < erstes; ++i) ASSERT_EQ(h.verarbeite(i == 0 ? 1.0f : 0.0f, 1.0f), 0.0f) << i;
        EXPECT_FLOAT_EQ(h.verarbeite(0.0f, 1.0f), 0.25f);
        // The tail decays: after five seconds it is far below its start.
        float spaet = 0;
        // `spaet` is overwritten on each pass, so only the very last sample counts, not the peak
        // of the tail.
        for (int64_t i = 0; i < static_cast<int64_t>(5 * f.rate); ++i) spaet = std::fabs(h.verarbeite(0.0f, 1.0f));
        EXPECT_LT(spaet, 1e-3f);
    }
}

// A block through `verarbeiteBlock` gives the samples of single calls bit
// for bit, at a share of 0 too (the rings fill all the same), and leaves
// the same state behind.
TEST(Effekte, BloeckeGleichenEinzelnenAufrufen) {
    std::mt19937 zufall(5);
    std::uniform_real_distribution<float> verteilung(-1.0f, 1.0f);
    // At 160 bpm the delay is 18000 samples, so 20000 are enough for the last 2000 outputs to
    // contain echoes.
    std::vector<float> eingang(20000);
    for (float& x : eingang) x = verteilung(zufall);
    for (const bool hall : {false, true}) {
        for (const float anteil : {0.0f, 0.4f, 1.0f}) {
            std::unique_ptr<Effekt> a, b;
            if (hall) {
                a = std::make_unique<Hall>(48000.0, 0.84f, 0.2f);
                b = std::make_unique<Hall>(48000.0, 0.84f, 0.2f);
            } else {
                a = std::make_unique<Verzoegerung>(48000.0, 2.0);
                b = std::make_unique<Verzoegerung>(48000.0, 2.0);
                a->tempoSetzen(160.0);
                b->tempoSetzen(160.0);
            }
            std::vector<float> einzeln(eingang), bloecke(eingang);
            for (float& x : einzeln) x = a->verarbeite(x, anteil);
            for (size_t ab = 0; ab < bloecke.size(); ab += 300)
                b->verarbeiteBlock(bloecke.data() + ab, static_cast<int64_t>(std::min<size_t>(300, bloecke.size() - ab)),
                                   anteil);
            // Bytes are compared because == would take 0.0 and -0.0 for equal.
            ASSERT_EQ(std::memcmp(einzeln.data(), bloecke.data(), einzeln.size() * sizeof(float)), 0)
                << b->name() << " " << anteil;
            // The same state: the next sample agrees as well (the echo of what went in at share 0).
            EXPECT_EQ(a->verarbeite(0.25f, 1.0f), b->verarbeite(0.25f, 1.0f)) << b->name() << " " << anteil;
        }
    }
}

// Rings shorter than a block (a low rate, a short delay ring, a delay of
// one sample) still give the single calls' samples bit for bit.
TEST(Effekte, BloeckeGleichenEinzelnenAufrufenBeiKurzenRingen) {
    std::mt19937 zufall(6);
    std::uniform_real_distribution<float> verteilung(-1.0f, 1.0f);
    std::vector<float> eingang(5000);
    for (float& x : eingang) x = verteilung(zufall);
    // Builds two equal effects, since each call changes the rings and one effect cannot take both
    // paths. The reverb's rings shrink with the rate: at 4 kHz the shortest comb has 1116 * 4000 /
    // 44100 = 101 samples, so a long block must read samples written earlier in the same block.
    const auto paar = [](int fall) -> std::pair<std::unique_ptr<Effekt>, std::unique_ptr<Effekt>> {
        if (fall == 0) return {std::make_unique<Hall>(4000.0, 0.84f, 0.2f), std::make_unique<Hall>(4000.0, 0.84f, 0.2f)};
        auto a = std::make_unique<Verzoegerung>(1000.0, 0.05);  // a ring of 50 samples
        auto b = std::make_unique<Verzoegerung>(1000.0, 0.05);
        const double bpm = fall == 1 ? 60000.0 : 2000.0;  // a delay of 1, then 30 samples
        a->tempoSetzen(bpm);
        b->tempoSetzen(bpm);
        return {std::move(a), std::move(b)};
    };
    for (int fall = 0; fall < 3; ++fall) {
        auto [a, b] = paar(fall);
        std::vector<float> einzeln(eingang), bloecke(eingang);
        for (float& x : einzeln) x = a->verarbeite(x, 0.5f);
        size_t ab = 0;
        for (int k = 0; ab < bloecke.size(); ++k) {
            // Lengths run 1, 98, 195, 292, 389, 86 and so on, within 1 to 400, so block edges meet
            // the rings at changing positions. The last block is cut to what remains.
            const size_t n = std::min<size_t>(static_cast<size_t>(1 + (k * 97) % 400), bloecke.size() - ab);
            b->verarbeiteBlock(bloecke.data() + ab, static_cast<int64_t>(n), 0.5f);
            ab += n;
        }
        ASSERT_EQ(std::memcmp(einzeln.data(), bloecke.data(), einzeln.size() * sizeof(float)), 0) << fall;
    }
}
