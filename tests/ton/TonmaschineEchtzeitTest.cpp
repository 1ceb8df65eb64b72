// The real-time promise: the render and input entries never touch the heap,
// whatever the engine is doing. A counting operator new is armed around
// every callback, never around the host operations between them.

#include <gtest/gtest.h>

#include <cmath>

#include "AllokationsZaehler.h"
#include "MaschinenHilfen.h"

using maschine::Aufbau;

namespace {

// Sums the heap allocations of single callbacks while the test changes the engine freely between
// them. It keeps a reference, so the Aufbau must outlive it; both output buffers are allocated at
// construction, before a Messung exists, and so do not count.
struct Zaehlung {
    Aufbau& a;
    std::vector<float> links = std::vector<float>(512), rechts = std::vector<float>(512);
    int64_t allokationen = 0;

    void rendern(int64_t bloecke) {
        for (int64_t b = 0; b < bloecke; ++b) {
            AllokationsZaehler::Messung m;
            a.treiber.ausgabeBlock(links, rechts);
            allokationen += m.anzahl();
        }
    }
    void eingeben(std::span<const std::span<const float>> kanaele, double rate) {
        AllokationsZaehler::Messung m;
        a.treiber.eingabeBlock(kanaele, rate);
        allokationen += m.anzahl();
    }
};

// Silence with a decaying burst of 240 samples from the middle on, falling from 0.8 to about
// 0.015. There is no bounds check, so n / 2 + 240 must not exceed n: 512 puts the burst at 256 to
// 495.
std::vector<float> mitSchnalzer(int64_t n) {
    std::vector<float> s(static_cast<size_t>(n), 0.0f);
    for (int64_t i = 0; i < 240; ++i) s[static_cast<size_t>(n / 2 + i)] = 0.8f * std::exp(-static_cast<float>(i) / 60.0f);
    return s;
}

}  // namespace

TEST(TonmaschineEchtzeit, RendernUndEingangAllokierenNichts) {
    for (const double rate : {44100.0, 48000.0}) {
        Aufbau a(rate, 2.0);
        a.einstellungen.latenz = 0.0;
        a.m->starten();
        Zaehlung z{a};
        const auto l = static_cast<int64_t>(1.5 * rate);

        a.m->tempoSetzen(120.0, std::nullopt);
        a.m->metronomAn(true);
        a.m->hoeren(true);
        a.m->sessionStarten();
        a.m->laden(0, maschine::rauschen(l, 1), false);
        a.m->laden(1, maschine::rauschen(l / 2, 2), false);
        a.m->laden(2, maschine::rauschen(l, 3), false);
        a.m->laden(4, maschine::rauschen(l / 3, 4), false);
        a.m->tempoFaktorSetzen(1, 1.3);  // time-stretched
        Schnittplan plan;
        // Sixteen equal slices in shuffled order: 5 and 16 share no factor, so the sources 0, 5,
        // 10, 15, 4 and so on use every slice once.
        for (int64_t k = 0; k < 16; ++k) {
            plan.ziele.push_back(k * (l / 16));
            plan.quellen.push_back(((k * 5) % 16) * (l / 16));
            plan.laengen.push_back(l / 16);
        }
        a.m->schnittplanSetzen(2, plan);
        a.m->effektAnteilSetzen(0, 0.5f);
        a.m->effektArtSetzen(2, EffektArt::hall);
        a.m->effektAnteilSetzen(2, 0.4f);
        a.m->filter(4, 0.6);
        a.m->filter(1, -0.5);
        a.m->klick(3);  // waits for the beat
        // 50 blocks are 25600 frames, more than a beat at 120 BPM (24000 frames at 48 kHz), so the
        // recording waiting on track 3 can start before any input arrives.
        z.rendern(50);

        const auto schnalz = mitSchnalzer(512);
        const auto rauschen = maschine::rauschen(3000, 9);
        const std::span<const float> zwei[] = {schnalz, schnalz};
        const std::span<const float> gross[] = {rauschen, rauschen};
        // Each round feeds about 6500 to 6800 samples, so 40 rounds overfill the 2 s of track 3
        // (96000 samples at 48 kHz) and its recording ends inside an input callback, without a
        // click.
        for (int runde = 0; runde < 40; ++runde) {
            z.eingeben(zwei, rate);
            z.rendern(2);
            // One channel at 44.1 kHz: in the 48 kHz pass this block takes the resampling path,
            // 3000 frames becoming about 3265.
            z.eingeben(std::span<const std::span<const float>>(gross).first(1), 44100.5 == rate ? rate : 44100.0);
            z.rendern(3);
            z.eingeben(gross, rate);
            if (runde == 3) a.m->scratch(0, -1.3);
            if (runde == 5) a.m->scratchEnde(0);
            if (runde == 6) a.m->bremsenTaste(1, 0.3, true);
            if (runde == 12) a.m->bremsenTaste(1, 0.3, true);  // back in at the downbeat
            if (runde == 8) a.m->backspin(2, 0.4);
            if (runde == 9) a.m->plattenFaktor(0, 0.5, false);
            if (runde == 10) a.m->plattenFaktor(0, 1.0, true);
            if (runde == 11) a.m->overdub(4, true);
            if (runde % 4 == 0) a.m->crossfader(runde % 8 == 0 ? -1.0 : 0.7, Crossfader::Kurve::weich);
            z.rendern(20);
        }
        // A broken sample and the ring running over.
        std::vector<float> kaputt(5000, 0.1f);
        // A single NaN is enough to raise ungueltige once the render reaches it.
        kaputt[100] = std::nanf("");
        a.m->laden(2, kaputt, false);
        // More frames than the ring holds, with no sessionLeeren in between, so the session must
        // lose some and report them as verloren.
        z.rendern(Tonmaschine::kRingGroesse / 512 + 20);
        a.m->klick(3);

        const auto bild = a.m->momentaufnahme();
        EXPECT_EQ(z.allokationen, 0) << rate;
        // The paths were really taken.
        EXPECT_GE(bild.aufnahmenFertig[3], 1) << "a recording ended in the input path";
        EXPECT_FALSE(bild.einsaetze.empty());
        EXPECT_GT(a.m->gesundheit().ungueltige, 0);
        EXPECT_GT(a.m->sessionLeeren().verloren, 0);
    }
}

// The model's tick takes one snapshot 30 times a second into the same
// record: once its lists have grown, the snapshot (and so the locked region
// inside it) allocates nothing, snap onsets included.
TEST(TonmaschineEchtzeit, MomentaufnahmeInDenselbenSatzAllokiertNichts) {
    Aufbau a(48000.0, 2.0);
    a.m->starten();
    a.m->hoeren(true);
    for (int64_t i = 0; i < 5; ++i) a.m->laden(i, maschine::rauschen(24000, static_cast<uint32_t>(i + 1)), false);
    Tonmaschine::Momentaufnahme bild;
    // Not counted: this call may still grow the lists, and the measured ones below reuse the same
    // record.
    a.m->momentaufnahme(bild);
    const auto schnalz = mitSchnalzer(4096);
    const std::span<const float> zwei[] = {schnalz, schnalz};
    int64_t allokationen = 0;
    int64_t einsaetze = 0;
    for (int runde = 0; runde < 20; ++runde) {
        a.treiber.eingabeBlock(zwei, 48000.0);
        a.spielen(1024);
        AllokationsZaehler::Messung m;
        a.m->momentaufnahme(bild);
        allokationen += m.anzahl();
        // A snapshot hands over each onset once, so the sizes are added up per round; looking only
        // at the last one would miss earlier onsets.
        einsaetze += static_cast<int64_t>(bild.einsaetze.size());
    }
    EXPECT_EQ(allokationen, 0);
    EXPECT_GT(einsaetze, 0) << "snaps went through the snapshot";
    EXPECT_EQ(bild.spuren.size(), 5u);
}
