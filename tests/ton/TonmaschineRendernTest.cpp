// The render callback, driven block by block through the offline driver.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "MaschinenHilfen.h"
#include "Zahlen.h"

using maschine::Aufbau;

namespace {

// A started host without input; tracks sound plainly (no stretch, full volume).
void tonmaschineRendernTestBereit(Aufbau& a) {
    a.umgebung.emplace("VINDORA_OHNE_MIKRO", "1");
    a.einstellungen.dehnen = false;
    a.m->starten();
    for (int64_t i = 0; i < 5; ++i) a.m->lautstaerkeSetzen(i, 1.0f);
}

}  // namespace

// Centre to full side A: side B glides with a 1 ms time constant, about
// 63 % of the way after 1 ms, a little every sample, no step.
TEST(TonmaschineRendern, CrossfaderGleitet) {
    for (const double rate : {44100.0, 48000.0}) {
        Aufbau a(rate);
        tonmaschineRendernTestBereit(a);
        a.m->laden(1, maschine::konstant(20000, 0.5f), false);
        a.m->crossfader(0.0, Crossfader::Kurve::mittel);
        a.spielen(2048);
        a.m->crossfader(-1.0, Crossfader::Kurve::mittel);
        const auto aus = a.spielen(512);
        const auto ms = static_cast<size_t>(Zahl::gerundet(rate * 0.001));
        const double gedeckt = 1.0 - aus[ms - 1] / 0.5;
        EXPECT_NEAR(gedeckt, 0.63, 0.01) << rate;
        for (size_t s = 1; s < aus.size(); ++s) {
            ASSERT_LT(aus[s], aus[s - 1] + 1e-7f) << rate << " bei " << s;
            ASSERT_LT(aus[s - 1] - aus[s], 0.5f * 0.025f) << rate << " bei " << s;
        }
        EXPECT_LT(aus.back(), 1e-4f);
    }
}

TEST(TonmaschineRendern, VideospurKenntKeinenCrossfader) {
    Aufbau a;
    tonmaschineRendernTestBereit(a);
    a.m->laden(4, maschine::konstant(20000, 0.25f), false);
    for (const double stellung : {-1.0, 0.0, 1.0}) {
        for (const auto kurve : Crossfader::kAlleKurven) {
            a.m->crossfader(stellung, kurve);
            const auto aus = a.spielen(512);
            for (const float x : aus) ASSERT_EQ(x, 0.25f) << stellung;
        }
    }
}

// A non-finite sample: that output sample is 0, the effects are reset after
// the block (an echo of earlier sound is gone), the block is counted once.
TEST(TonmaschineRendern, NichtEndlicheWerteWerdenStill) {
    const int64_t laenge = 48000;
    std::vector<float> impuls(laenge, 0.0f);
    impuls[0] = 0.5f;
    for (const bool kaputt : {false, true}) {
        Aufbau a;
        tonmaschineRendernTestBereit(a);
        a.m->laden(0, impuls, false);
        a.m->effektAnteilSetzen(0, 1.0f);  // the delay, 0.375 s without a tempo
        std::vector<float> zweite(laenge, 0.0f);
        if (kaputt) zweite[1000] = std::nanf("");
        a.m->laden(1, zweite, false);
        a.m->gesundheit();
        const auto aus = a.spielen(30000);
        for (const float x : aus) ASSERT_TRUE(std::isfinite(x));
        const int64_t echo = 18000;
        if (kaputt) {
            EXPECT_EQ(aus[1000], 0.0f);
            EXPECT_EQ(aus[echo], 0.0f);
            EXPECT_EQ(a.m->gesundheit().ungueltige, 1);
            for (const auto& s : a.m->momentaufnahme().spuren) EXPECT_TRUE(std::isfinite(s.pegel));
        } else {
            EXPECT_GT(aus[echo], 0.4f);
            EXPECT_EQ(a.m->gesundheit().ungueltige, 0);
        }
    }
}

// A track armed to re-enter in phase does so exactly at the sample of the
// next downbeat, wherever it falls in a block; a paused one only loses its flag.
TEST(TonmaschineRendern, EinsatzGenauAufDerEins) {
    for (const double rate : {44100.0, 48000.0}) {
        Aufbau a(rate);
        tonmaschineRendernTestBereit(a);
        a.m->tempoSetzen(120.0, std::nullopt);
        const auto takt = static_cast<int64_t>(2.0 * rate);  // one bar at 120 BPM
        a.m->laden(0, maschine::konstant(takt, 0.5f), false);
        a.m->laden(2, maschine::konstant(takt / 2, 0.25f), true);
        a.m->metronomAnSchleifeLegen();
        a.m->plattenFaktor(0, 0.5, false);
        a.m->plattenFaktor(2, 0.5, false);
        a.spielen(3000);
        a.m->plattenFaktor(0, 1.0, true);
        a.m->plattenFaktor(2, 1.0, true);

        const auto td = a.m->taktdaten(0);
        Metronom m(rate);
        m.bpmSetzen(120.0);
        m.phaseSetzen(td.phase);
        int64_t eins = td.zaehler;
        while (m.schlag(eins) != 0) ++eins;

        const int64_t start = a.m->zaehler();
        std::vector<float> aus = a.spielen(100);  // blocks no longer start on a multiple of 512
        const auto rest = a.spielen(eins - start + 2000);
        aus.insert(aus.end(), rest.begin(), rest.end());
        const auto stelle = static_cast<size_t>(eins - start);
        ASSERT_NE((eins - start - 100) % 512, 0) << "the downbeat should fall inside a block";
        // The re-entry fades in from 0 at exactly that sample.
        for (size_t s = 0; s < stelle; ++s) ASSERT_GT(aus[s], 0.1f) << rate << " bei " << s;
        EXPECT_EQ(aus[stelle], 0.0f) << rate;
        const auto nach = a.m->taktdaten(0);
        EXPECT_NEAR(nach.stellung, Zahl::modulo(static_cast<double>(nach.zaehler - nach.phase), static_cast<double>(takt)),
                    1e-6);
        EXPECT_EQ(a.m->stellung(2), 0.0);
        // The paused track's flag is gone: played on, it does not jump at a
        // later downbeat either. After the platter is up to speed its
        // position moves by the same step every block, across two bars.
        a.m->klick(2);
        a.spielen(takt);
        const auto laenge = static_cast<double>(takt / 2);
        double vorher = a.m->stellung(2);
        std::optional<double> schritt;
        for (int64_t b = 0; b < 2 * takt / 512; ++b) {
            a.spielen(512);
            const double jetzt = a.m->stellung(2);
            const double d = Zahl::modulo(jetzt - vorher, laenge);
            vorher = jetzt;
            if (!schritt) schritt = d;
            ASSERT_NEAR(d, *schritt, 1e-6) << rate << ": a jump in block " << b;
        }
        EXPECT_NEAR(*schritt, 512.0, 1e-6) << rate;
    }
}

// Without a drain the ring keeps the newest 2^20 - 1 samples and counts the
// dropped ones; a drain returns exactly what was written before it.
TEST(TonmaschineRendern, SessionringLaeuftUeberUndLeertSich) {
    Aufbau a;
    tonmaschineRendernTestBereit(a);
    std::vector<float> rampe(10007);
    for (size_t i = 0; i < rampe.size(); ++i) rampe[i] = static_cast<float>(i) / 20014.0f;
    a.m->laden(4, rampe, false);
    a.m->sessionStarten();
    const int64_t n = Tonmaschine::kRingGroesse + 1000;
    const auto aus = a.spielen(n);
    const auto l = a.m->sessionLeeren();
    ASSERT_EQ(static_cast<int64_t>(l.werte.size()), Tonmaschine::kRingGroesse - 1);
    EXPECT_EQ(l.verloren, 1001);
    EXPECT_TRUE(std::equal(l.werte.begin(), l.werte.end(), aus.end() - (Tonmaschine::kRingGroesse - 1)));

    const auto weiter = a.spielen(700, 128);
    const auto l2 = a.m->sessionLeeren();
    EXPECT_EQ(l2.werte, weiter);
    EXPECT_EQ(l2.verloren, 0);

    const auto zuletzt = a.spielen(300);
    const auto l3 = a.m->sessionStoppen();
    EXPECT_EQ(l3.werte, zuletzt);
    a.spielen(300);
    EXPECT_TRUE(a.m->sessionLeeren().werte.empty());
}

TEST(TonmaschineRendern, GesundheitZaehltJeAbschnitt) {
    Aufbau a;
    tonmaschineRendernTestBereit(a);
    a.m->laden(0, maschine::rauschen(40000), false);
    a.m->gesundheit();
    a.spielen(512 * 7);
    const auto h = a.m->gesundheit();
    EXPECT_TRUE(h.laeuft);
    EXPECT_EQ(h.aufrufe, 7);
    EXPECT_GT(h.rechnenMs, 0.0);
    const auto leer = a.m->gesundheit();
    EXPECT_EQ(leer.aufrufe, 0);
    EXPECT_EQ(leer.rechnenMs, 0.0);
    EXPECT_EQ(leer.wartenMs, 0.0);
    EXPECT_EQ(leer.ungueltige, 0);

    // The wait for the lock is measured in milliseconds: a render block that
    // waits behind a host operation holding the lock for 100 ms reports most
    // of that, and no more than the whole call took.
    std::atomic<bool> gesperrt{false};
    std::thread halter([&] {
        a.m->gesperrt([&](Schleifenverbund&, Metronom&) {
            gesperrt.store(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        });
    });
    while (!gesperrt.load()) std::this_thread::yield();
    const auto t0 = std::chrono::steady_clock::now();
    a.spielen(512);
    const double gesamtMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    halter.join();
    const auto w = a.m->gesundheit();
    EXPECT_EQ(w.aufrufe, 1);
    EXPECT_GT(w.wartenMs, 10.0);  // the holder's 100 ms had begun when the block started
    EXPECT_LE(w.wartenMs, gesamtMs);
    EXPECT_LE(w.rechnenMs, gesamtMs);
    a.treiber.stoppenVonAussen();
    EXPECT_FALSE(a.m->gesundheit().laeuft);
}

// The output stage: the mix times the main volume, then a hard clamp at ±1,
// so a loud mix under a low main volume is not cut and a loud result is.
TEST(TonmaschineRendern, AusgangKlemmtNachDerHauptlautstaerke) {
    Aufbau a;
    tonmaschineRendernTestBereit(a);
    a.m->crossfader(-1.0, Crossfader::Kurve::mittel);  // track 0 at full gain
    const struct {
        float wert;         // each of the two tracks
        float haupt;        // main volume
        float erwartet;
    } faelle[] = {
        {0.75f, 0.5f, 0.75f},   // 1.5 under the main volume: not cut before it
        {0.75f, 1.0f, 1.0f},    // 1.5: clamped
        {-0.75f, 1.0f, -1.0f},
        {0.3f, 2.0f, 1.0f},     // 0.6 raised past full scale: clamped
        {-0.3f, 1.5f, -0.9f},
        {0.25f, 1.0f, 0.5f},
    };
    for (const auto& f : faelle) {
        a.m->laden(0, maschine::konstant(20000, f.wert), false);
        a.m->laden(4, maschine::konstant(20000, f.wert), false);
        a.m->hauptlautstaerkeSetzen(f.haupt);
        a.spielen(9600);  // the crossfader has glided, the loops play
        const auto aus = a.spielen(512);
        for (const float x : aus) ASSERT_NEAR(x, f.erwartet, 1e-5f) << f.wert << " × " << f.haupt;
        if (std::abs(f.erwartet) == 1.0f) {
            for (const float x : aus) ASSERT_EQ(x, f.erwartet) << "exactly full scale";
        }
    }
}

TEST(TonmaschineRendern, ZweiterKanalOptionalUndBeideGleich) {
    Aufbau a;
    tonmaschineRendernTestBereit(a);
    a.m->laden(4, maschine::rauschen(5000), false);
    std::vector<float> l(256), r(256, 9.0f);
    ASSERT_TRUE(a.treiber.ausgabeBlock(l, r));
    EXPECT_EQ(l, r);
    std::vector<float> nur(256);
    ASSERT_TRUE(a.treiber.ausgabeBlock(nur));
    EXPECT_EQ(a.m->zaehler(), 512);
}

namespace {

using Vorgabe = Maschinenschloss::Vorgabe;

// A render thread as a device drives it: a block of 128 frames, then a
// pause, until the end.
class Spieler {
public:
    explicit Spieler(Aufbau& a) {
        faden_ = std::thread([this, &a] {
            std::vector<float> l(128), r(128);
            std::chrono::steady_clock::time_point vorher;
            while (!ende_.load()) {
                const auto jetzt = std::chrono::steady_clock::now();
                if (a.treiber.ausgabeBlock(l, r)) {
                    if (bloecke_.load() > 0) luecke_.store(std::max(luecke_.load(), jetzt - vorher));
                    vorher = jetzt;
                    bloecke_.fetch_add(1);
                }
                std::this_thread::sleep_for(std::chrono::microseconds(700));
            }
        });
        while (bloecke_.load() < 3) std::this_thread::yield();
    }
    ~Spieler() { anhalten(); }
    void anhalten() {
        ende_.store(true);
        if (faden_.joinable()) faden_.join();
    }
    pthread_t id() { return faden_.native_handle(); }
    int64_t bloecke() const { return bloecke_.load(); }
    // Whether the thread once went so long without a block (a busy machine
    // not running it) that a host operation may have taken the lock itself.
    bool stockte() const { return luecke_.load() >= std::chrono::milliseconds(90); }

private:
    std::atomic<bool> ende_{false};
    std::atomic<int64_t> bloecke_{0};
    std::atomic<std::chrono::steady_clock::duration> luecke_{};
    std::thread faden_;
};

// A host operation's locked regions while a render thread (at normal
// priority, as here) plays: on it, at the start of a block, or on the
// caller where told to take the lock itself; either way the results come
// back, and once the blocks stop the caller runs its regions itself.
void hostOperationenBeim(Vorgabe vorgabe) {
    Aufbau a;
    tonmaschineRendernTestBereit(a);
    a.m->uebergabeVorgeben(vorgabe);
    const pthread_t hier = pthread_self();
    Spieler render(a);
    const bool uebergeben = vorgabe == Vorgabe::system;
    const pthread_t erwartet = uebergeben ? render.id() : hier;
    EXPECT_TRUE(a.m->uebergabe() == uebergeben || (uebergeben && render.stockte()));

    // Handed over, a region runs on the caller only where the render thread
    // went so long without a block that the caller took the lock itself.
    const auto wo = [&] { return a.m->gesperrt([](Schleifenverbund&, Metronom&) { return pthread_self(); }); };
    for (int k = 0; k < 5; ++k) EXPECT_TRUE(pthread_equal(wo(), erwartet) || (uebergeben && render.stockte()));
    a.m->lautstaerkeSetzen(2, 0.5f);
    EXPECT_EQ(a.m->lautstaerke(2), 0.5f);
    EXPECT_EQ(a.m->klick(1), Spurzustand::aufnahme);
    if (!render.stockte()) {
        EXPECT_EQ(a.m->rueckfaelle(), 0);
    }

    // Stopped without a word to the engine: handed over, the caller waits
    // for a block in vain, then takes the lock.
    render.anhalten();
    EXPECT_TRUE(pthread_equal(wo(), hier));
    EXPECT_EQ(a.m->lautstaerke(2), 0.5f);
}

// The input thread while a render thread plays. Left to the system: it
// takes no lock, its blocks wait in a ring and the render thread records
// them at its next block start. Told to lock itself: it records each block
// in a locked region of its own. Either way every sample lands in order, and a host
// operation after them sees them all.
void eingangBeim(Vorgabe vorgabe) {
    Aufbau a;
    a.einstellungen.latenz = 0.0;
    a.einstellungen.dehnen = false;
    a.m->starten();
    a.m->quantisierenSetzen(false);
    a.m->uebergabeVorgeben(vorgabe);
    Spieler render(a);

    ASSERT_EQ(a.m->klick(0), Spurzustand::aufnahme);
    constexpr int64_t kBloecke = 80;  // 0.21 s, longer than the shortest loop
    std::vector<float> signal(static_cast<size_t>(kBloecke * 128));
    for (size_t i = 0; i < signal.size(); ++i) signal[i] = static_cast<float>(i + 1) / 8192.0f;
    int64_t sperrungen = 0, renderbloecke = 0;
    std::thread eingang([&] {
        const int64_t s0 = a.m->sperrungen(), b0 = render.bloecke();
        for (int64_t b = 0; b < kBloecke; ++b) {
            const std::span<const float> kanal = std::span<const float>(signal).subspan(static_cast<size_t>(b * 128), 128);
            const std::span<const float> kanaele[] = {kanal};
            ASSERT_TRUE(a.treiber.eingabeBlock(kanaele, 48000.0));
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        sperrungen = a.m->sperrungen() - s0;
        renderbloecke = render.bloecke() - b0;
    });
    eingang.join();
    ASSERT_EQ(a.m->klick(0), Spurzustand::wiedergabe);
    const auto werte = a.m->abtastwerte(0).werte;
    render.anhalten();

    if (vorgabe == Vorgabe::system) {
        // One lock per render block (give or take the ones under way at
        // either end); had the input locked, there would be one more per
        // input block. Where the render thread went without blocks for a
        // while, the input rightly recorded itself meanwhile.
        if (!render.stockte()) {
            EXPECT_LE(sperrungen, renderbloecke + 3);
        }
    } else {
        EXPECT_GE(sperrungen, kBloecke + renderbloecke - 3);
    }
    ASSERT_EQ(werte.size(), signal.size());
    for (size_t i = 0; i < werte.size(); ++i) ASSERT_EQ(werte[i], signal[i]) << i;
}

// Chunked edits while a render thread plays: a loop of many pieces goes in
// and comes out whole (handed over, a few pieces per region).
void stueckweiseBeim(Vorgabe vorgabe) {
    Aufbau a;
    tonmaschineRendernTestBereit(a);
    a.m->uebergabeVorgeben(vorgabe);
    Spieler render(a);

    std::vector<float> werte(30 * Tonmaschine::stueck + 17);
    for (size_t i = 0; i < werte.size(); ++i) werte[i] = static_cast<float>(i % 1000) / 1000.0f - 0.5f;
    a.m->laden(1, werte, false);
    const auto zurueck = a.m->abtastwerte(1).werte;
    render.anhalten();
    ASSERT_EQ(zurueck.size(), werte.size());
    for (size_t i = 0; i < werte.size(); ++i) ASSERT_EQ(zurueck[i], werte[i]) << i;
}

}  // namespace

TEST(TonmaschineRendern, HostOperationenLaufenImRenderblock) { hostOperationenBeim(Vorgabe::system); }
TEST(TonmaschineRendern, HostOperationenSperrenVorgegebenSelbst) { hostOperationenBeim(Vorgabe::selbst); }
TEST(TonmaschineRendern, EingangWirdImRenderblockAufgenommen) { eingangBeim(Vorgabe::system); }
TEST(TonmaschineRendern, EingangSperrtVorgegebenSelbst) { eingangBeim(Vorgabe::selbst); }
TEST(TonmaschineRendern, StueckweiseImRenderblock) { stueckweiseBeim(Vorgabe::system); }
TEST(TonmaschineRendern, StueckweiseVorgegebenSelbst) { stueckweiseBeim(Vorgabe::selbst); }
