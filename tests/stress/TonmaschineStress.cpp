// Three threads on one host, as in the program: a render thread and an input
// thread driving the offline driver far faster than a sound card would (a
// short pause after each block leaves the gaps a device's pace leaves, which
// the main thread's locking relies on), and the main thread doing
// chunked edits, copies, snapshots, the session drain, a mixdown and a
// restart; once with every thread taking the lock, once with the render
// thread taken for real-time, running the main thread's regions and
// recording the input itself. Built on its own so it can run under
// ThreadSanitizer quickly; in a plain build it checks that nothing
// deadlocks, the clock advances and the input's snaps reach the snapshots.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "MaschinenHilfen.h"
#include "Schlagraster.h"

namespace {

// `vorgabe`: left to the system (the main thread's regions run inside the
// render blocks, the input goes through the ring) or every thread takes
// the lock itself, as without a stream.
void dreiFaeden(Maschinenschloss::Vorgabe vorgabe) {
    Behaelter behaelter;
    OfflineTreiber treiber;
    maschine::Einstellungen einstellungen = maschine::ohneLatenz();
    Tonmaschine::Umfeld umfeld = maschine::stillesUmfeld();
    Tonmaschine m(behaelter, Kernkonfiguration{48000.0, 5, 4.0, 64}, treiber, einstellungen, umfeld);
    m.uebergabeVorgeben(vorgabe);
    m.starten();
    ASSERT_TRUE(treiber.laeuft());
    m.tempoSetzen(120.0, std::nullopt);
    m.metronomAn(true);
    m.hoeren(true);
    m.sessionStarten();
    m.quantisierenSetzen(false);
    m.laden(0, maschine::rauschen(96000, 1), false);
    m.laden(1, maschine::rauschen(60000, 2), false);

    std::atomic<bool> ende{false};
    std::thread render([&] {
        std::vector<float> l(256), r(256);
        while (!ende.load()) {
            if (!treiber.ausgabeBlock(l, r)) std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::thread eingang([&] {
        std::vector<float> a(300), b(300);
        uint32_t x = 5;
        int64_t k = 0;
        while (!ende.load()) {
            for (size_t i = 0; i < a.size(); ++i) {
                x = x * 1664525u + 1013904223u;
                // Every 40th block begins with a snap: a decaying burst on both
                // channels (in phase, so the mono mix keeps it) over quiet noise.
                const float rausch = static_cast<float>(x >> 8) / 16777216.0f * 0.02f;
                a[i] = (k % 40 == 0 && i < 240) ? 0.8f * std::exp(-static_cast<float>(i) / 60.0f) : rausch;
                b[i] = a[i];
            }
            const std::span<const float> kanaele[] = {a, b};
            if (!treiber.eingabeBlock(kanaele, k % 3 == 0 ? 44100.0 : 48000.0)) std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            ++k;
        }
    });

    // The picture side reads the video turntable's newest samples without the lock.
    std::atomic<int64_t> bildLesungen{0};
    std::thread bildseite([&] {
        std::vector<float> w(Tonmaschine::kVideoTonGroesse);
        while (!ende.load()) {
            const size_t n = m.videoTon(w);
            for (size_t i = 0; i < n; ++i) EXPECT_TRUE(std::isfinite(w[i])) << w[i];
            if (n > 0) bildLesungen.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });

    int64_t einsaetze = 0;
    int64_t gedraint = 0;
    for (int runde = 0; runde < 24; ++runde) {
        const auto neu = maschine::rauschen(30000 + runde * 977, static_cast<uint32_t>(runde + 10));
        m.laden(2, neu, false);
        m.ausrichten(2, 4000 + runde);
        m.normalisieren(2);
        m.overdub(1, true);
        m.klick(3);  // records from the input
        const auto kopie = m.abtastwerte(1);
        EXPECT_EQ(kopie.werte.size(), 60000u);
        m.overdub(1, false);
        m.rueckgaengig(1);
        m.klick(3);
        m.tauschen(4, maschine::rauschen(20000, 7), 120.0, false);
        m.schnittplanSetzen(0, runde % 2 == 0 ? std::optional<Schnittplan>(Schnittplan{{0, 48000}, {48000, 0}, {48000, 48000}})
                                              : std::nullopt);
        m.crossfader(std::sin(runde * 0.7), Crossfader::Kurve::mittel);
        m.filter(runde % 5, std::cos(runde * 0.3));
        m.plattenFaktor(0, runde % 3 == 0 ? 0.5 : 1.0, true);
        const auto bild = m.momentaufnahme();
        // Snap onsets on the engine clock, none ahead of it.
        const int64_t uhr = m.zaehler();
        for (const int64_t e : bild.einsaetze) EXPECT_LE(e, uhr);
        einsaetze += static_cast<int64_t>(bild.einsaetze.size());
        m.taktdaten(runde % 5);
        m.gesundheit();
        gedraint += static_cast<int64_t>(m.sessionLeeren().werte.size());
        (void)m.zaehler();
        if (runde % 8 == 7) m.loeschen(3);
        if (runde == 10) {
            EXPECT_FALSE(m.mischung().empty());
        }
        if (runde == 16) m.neustarten();
        m.gespielteWerte(0);
    }
    // The input's snaps went through the snapshots: waited for, since the
    // threads run at their own pace (a slow sanitizer build included).
    for (int i = 0; i < 1000 && einsaetze == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        einsaetze += static_cast<int64_t>(m.momentaufnahme().einsaetze.size());
    }
    for (int i = 0; i < 1000 && bildLesungen.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ende.store(true);
    render.join();
    eingang.join();
    bildseite.join();
    EXPECT_GT(bildLesungen.load(), 0);

    EXPECT_GT(m.zaehler(), 0);
    EXPECT_GT(gedraint, 0);
    EXPECT_GT(einsaetze, 0);
    EXPECT_EQ(m.abtastrate(), 48000.0);
}

}  // namespace

TEST(TonmaschineStress, DreiFaedenEinSchloss) { dreiFaeden(Maschinenschloss::Vorgabe::selbst); }

TEST(TonmaschineStress, DreiFaedenEinSchlossRegionenImRenderfaden) { dreiFaeden(Maschinenschloss::Vorgabe::system); }
