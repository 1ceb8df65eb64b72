// The render and input paths under RealtimeSanitizer: five tracks play
// (stretched, sliced, with delay, reverb and DJ filters, the metronome and
// the session ring on) while the main thread runs every host operation, once
// on a device at the engine's rate and once through the output rate
// converter, and once with the render thread taken for real-time, so the
// host operations' locked regions run inside its blocks (at normal priority
// the main thread takes the lock itself). The callbacks are entered through
// functions marked nonblocking: under -fsanitize=realtime every allocation, free, lock,
// sleep or system call inside them is reported, and the one allowed lock,
// the engine lock, is named in rtsan.supp alone. In other builds the test
// still drives all of it and checks that the engine keeps running.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "Ausgangswandler.h"
#include "MaschinenHilfen.h"
#include "MaschinenLast.h"

#if defined(__clang__) && defined(__has_feature)
#if __has_feature(realtime_sanitizer)
#define ECHTZEIT [[clang::nonblocking]]
#endif
#endif
#ifndef ECHTZEIT
#define ECHTZEIT
#endif

#ifdef __clang__
// The callbacks are checked at run time; the compile-time effect analysis
// would only repeat that every called function lacks the attribute.
#pragma clang diagnostic ignored "-Wfunction-effects"
#endif

namespace {

// Where the real-time context begins: the driver's callback.
void ausgabeRufen(Audioverbraucher& v, Ausgangswandler* wandler, float* l, float* r, int64_t n) ECHTZEIT {
    if (wandler)
        wandler->fuellen(v, l, r, n);
    else
        v.ausgabe(l, r, n);
}

void eingabeRufen(Audioverbraucher& v, const float* const* kanaele, int64_t kanalzahl, int64_t n,
                  double rate) ECHTZEIT {
    v.eingabe(kanaele, kanalzahl, n, rate);
}

// A driver whose two streams are threads of the test, as PortAudio's are its
// own: no lock between the streams and the host's start and stop, only
// atomics, so nothing but the engine itself appears in the real-time context.
class Echtzeittreiber final : public Audiotreiber {
public:
    Echtzeittreiber() = default;
    ~Echtzeittreiber() override { beenden(); }

    // The device's rate from the next opening on.
    void geraeteRateSetzen(double rate) { geraeteRate_ = rate; }

    Geraetelage oeffnen(const Geraetewahl& wahl) override {
        anhalten();
        mitEingang_.store(wahl.mitEingang);
        Geraetelage l;
        l.ausgangRate = geraeteRate_;
        l.eingangRate = wahl.mitEingang ? geraeteRate_ : 0.0;
        eingangRate_.store(geraeteRate_);
        l.eingangKanaele = wahl.mitEingang ? 2 : 0;
        l.ausgangName = "Echtzeit-Ausgang";
        l.eingangName = wahl.mitEingang ? "Echtzeit-Eingang" : "—";
        l.hoechstBlock = 1024;
        return l;
    }

    void starten(double abtastrate, Audioverbraucher& verbraucher) override {
        wandeln_ = abtastrate != geraeteRate_;
        if (wandeln_) wandler_.einrichten(abtastrate, geraeteRate_);
        verbraucher_.store(&verbraucher);
        fortsetzen();
        if (!faeden_[0].joinable()) {
            faeden_[0] = std::thread([this] { ausgabeFaden(); });
            faeden_[1] = std::thread([this] { eingabeFaden(); });
        }
    }

    void anhalten() noexcept override {
        laeuft_.store(false);
        // When this returns no callback runs, as the driver interface asks.
        while (drin_.load() != 0) std::this_thread::yield();
    }

    void fortsetzen() override { laeuft_.store(verbraucher_.load() != nullptr); }
    bool laeuft() const override { return laeuft_.load(); }
    void beiAenderung(std::function<void()>) override {}

    int64_t bloecke() const { return bloecke_.load(); }

    void beenden() {
        anhalten();
        ende_.store(true);
        for (auto& f : faeden_)
            if (f.joinable()) f.join();
    }

private:
    // One callback, if the stream runs.
    template <class F>
    void rueckruf(F&& f) {
        drin_.fetch_add(1);
        if (laeuft_.load()) f(*verbraucher_.load());
        drin_.fetch_sub(1);
    }

    void ausgabeFaden() {
        std::vector<float> l(256), r(256);
        while (!ende_.load()) {
            rueckruf([&](Audioverbraucher& v) {
                ausgabeRufen(v, wandeln_ ? &wandler_ : nullptr, l.data(), r.data(), 256);
                bloecke_.fetch_add(1);
            });
            std::this_thread::yield();
        }
    }

    void eingabeFaden() {
        std::vector<float> a(441), b(441);
        uint32_t x = 9;
        int64_t k = 0;
        while (!ende_.load()) {
            for (size_t i = 0; i < a.size(); ++i) {
                x = x * 1664525u + 1013904223u;
                a[i] = (k % 30 == 0 && i < 40) ? 0.8f : static_cast<float>(x >> 8) / 16777216.0f * 0.02f - 0.01f;
                b[i] = -a[i];
            }
            const float* kanaele[] = {a.data(), b.data()};
            const double rate = eingangRate_.load();
            if (mitEingang_) rueckruf([&](Audioverbraucher& v) { eingabeRufen(v, kanaele, 2, 441, rate); });
            ++k;
            std::this_thread::yield();
        }
    }

    double geraeteRate_ = 48000.0;
    std::atomic<bool> mitEingang_{false};
    bool wandeln_ = false;
    Ausgangswandler wandler_;
    std::atomic<Audioverbraucher*> verbraucher_{nullptr};
    std::atomic<bool> laeuft_{false};
    std::atomic<bool> ende_{false};
    std::atomic<int> drin_{0};
    std::atomic<int64_t> bloecke_{0};
    std::atomic<double> eingangRate_{48000.0};
    std::thread faeden_[2];
};

// Waits until the render thread has run `n` more blocks.
void bloeckeAbwarten(const Echtzeittreiber& t, int64_t n) {
    const int64_t ziel = t.bloecke() + n;
    while (t.bloecke() < ziel) std::this_thread::yield();
}

// Every host operation, with the streams running.
void jedeOperation(Tonmaschine& m, Echtzeittreiber& t, int runde) {
    const double rate = m.abtastrate();
    const auto kurz = maschine::rauschen(static_cast<int64_t>(rate * 0.5), static_cast<uint32_t>(runde + 40));
    const auto plan = SpurHilfen::gemischterPlan(static_cast<int64_t>(kurz.size()), 128);

    m.klick(3);  // waits for the downbeat, then records from the input
    bloeckeAbwarten(t, 20);
    m.klick(3);
    m.overdub(1, true);
    bloeckeAbwarten(t, 4);
    m.overdub(1, false);
    m.rueckgaengig(1);
    m.bremsenTaste(0, 0.3, runde % 2 == 0);
    m.backspin(1, 0.4);
    m.scratch(2, -1.5);
    bloeckeAbwarten(t, 4);
    m.scratchEnde(2);
    m.plattenFaktor(0, runde % 2 ? 0.5 : 1.35, true);
    m.tempoFaktorSetzen(4, 1.0 + 0.1 * runde);
    m.filter(runde % 5, std::sin(runde));
    m.lautstaerkeSetzen(2, 0.7f);
    m.effektAnteilSetzen(3, 0.5f);
    m.effektArtSetzen(4, runde % 2 ? EffektArt::hall : EffektArt::delay);
    m.schnittplanSetzen(2, runde % 2 ? std::optional<Schnittplan>(plan) : std::nullopt);
    m.aufnahmeSimulieren(3, kurz);

    m.laden(4, kurz, false);
    m.inhaltNeu(4, kurz, runde % 2 == 0);
    m.tauschen(4, kurz, 120.0, false);
    // The swap at the loop end, made by the render thread at the seam.
    m.tauschenAmEnde(4, kurz, 120.0);
    auto naht = Tonmaschine::Nahttausch::Stand::gespannt;
    for (int k = 0; k < 400 && (naht = m.nahttausch(4).stand) == Tonmaschine::Nahttausch::Stand::gespannt; ++k)
        bloeckeAbwarten(t, 8);
    EXPECT_EQ(naht, Tonmaschine::Nahttausch::Stand::getauscht);
    m.platteEinpassen(4, 120.0, false);
    m.ausrichten(4, 1000 + runde);
    m.normalisieren(4);
    Tonmaschine::Inhalt ziel;
    m.abtastwerte(4, ziel);
    m.drehungSetzen(4, ziel.werte, std::nullopt, 100.0, std::nullopt, ziel.fassung);
    (void)m.abtastwerte(0);
    (void)m.sicherung(4);
    (void)m.gespielteWerte(2);

    (void)m.stellung(0);
    (void)m.aufnahmeTempo(0);
    (void)m.schnittplanAnzahl(2);
    (void)m.schnittplan(2);
    (void)m.tempo();
    (void)m.referenzTempo();
    (void)m.hauptLaenge();
    (void)m.schlaegeJeRunde();
    (void)m.latenzAusgleich();
    (void)m.energie(1);
    (void)m.energie(std::nullopt);

    m.tempoAusSchleife(121.0);
    m.tempoSetzen(120.0 + runde, std::nullopt);
    m.schlaegeJeRunde(8);
    m.zurAusgangslage();
    m.referenzSetzen(120.0);
    const int64_t zwei[] = {0, 1};
    m.inDenTakt(zwei);
    m.allesInDenTakt();
    m.alleSpielenOderAnhalten();
    bloeckeAbwarten(t, 4);
    m.alleSpielenOderAnhalten();
    m.metronomAnSchleifeLegen();
    m.metronomAn(runde % 2 == 0);
    m.hoeren(true);

    m.crossfader(std::cos(runde), Crossfader::Kurve::hart);
    m.hauptlautstaerkeSetzen(0.9f);
    m.quantisierenSetzen(runde % 2 == 0);
    m.tempoNurVorgabeSetzen(false);
    m.zeitdehnenSetzen(runde % 3 != 0);
    m.slipSetzen(true);
    m.gesperrt([](Schleifenverbund&, Metronom&) { return 0; });

    Tonmaschine::Momentaufnahme bild;
    m.momentaufnahme(bild);
    (void)m.momentaufnahme();
    (void)m.taktdaten(runde % 5);
    (void)m.gesundheit();
    (void)m.aufnahmeSekunden(3);
    (void)m.kunststuecke();
    (void)m.sessionLeeren();
    if (runde == 1) {
        (void)m.sessionStoppen();
        m.sessionStarten();
        EXPECT_FALSE(m.mischung().empty());
    }
    if (runde == 2) m.loeschen(3);
    m.einstellungenAnwenden();
}

// `wandeln`: the devices change to 44.1 kHz once the loops are there, so the
// host keeps its 48 kHz; the output goes through the rate converter and the
// input is resampled. `vorgabe`: whether regions are handed over to the
// render thread (as while a stream runs) or every thread takes the lock.
void pruefen(bool wandeln, Maschinenschloss::Vorgabe vorgabe = Maschinenschloss::Vorgabe::selbst) {
    Behaelter behaelter;
    Echtzeittreiber treiber;
    maschine::Einstellungen einstellungen = maschine::ohneLatenz();
    Tonmaschine::Umfeld umfeld = maschine::stillesUmfeld();
    {
        Tonmaschine m(behaelter, Kernkonfiguration{48000.0, 5, 4.0, 64}, treiber, einstellungen, umfeld);
        m.uebergabeVorgeben(vorgabe);
        m.starten();
        ASSERT_TRUE(treiber.laeuft());
        last::fuenfSpuren(m, m.abtastrate(), 2.0);
        if (wandeln) {
            treiber.geraeteRateSetzen(44100.0);
            m.neustarten();
            ASSERT_TRUE(treiber.laeuft());
            ASSERT_EQ(m.abtastrate(), 48000.0);
        }
        m.metronomAn(true);
        m.sessionStarten();
        bloeckeAbwarten(treiber, 10);
        for (int runde = 0; runde < 4; ++runde) {
            jedeOperation(m, treiber, runde);
            if (runde == 2) m.neustarten();
            bloeckeAbwarten(treiber, 8);
        }
        EXPECT_GT(m.zaehler(), 0);
        EXPECT_TRUE(treiber.laeuft());
        treiber.beenden();
    }
}

}  // namespace

TEST(Echtzeit, FuenfSpurenUndJedeHostOperationBeiGleicherRate) { pruefen(false); }

TEST(Echtzeit, FuenfSpurenUndJedeHostOperationMitRatenwandler) { pruefen(true); }

TEST(Echtzeit, FuenfSpurenUndJedeHostOperationImRenderfaden) {
    pruefen(false, Maschinenschloss::Vorgabe::system);
}
