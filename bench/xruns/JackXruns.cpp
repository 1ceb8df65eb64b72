// Xruns on a running JACK server: the engine with five tracks playing against
// the same driver with an empty callback, taking turns of five seconds until
// each had the given time, with the server's own xrun count as the measure. Run through scripts/xruns.sh (a
// private dummy server at 256 frames); without a server it says so and ends.
//
//   vindora_xruns [seconds counted for each, default 60]

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Behaelter.h"
#include "MaschinenHilfen.h"
#include "MaschinenLast.h"
#include "PortAudioTreiber.h"

namespace {

using Uhr = std::chrono::steady_clock;

// Counts the server's xruns from a client of its own.
class Zaehler {
public:
    Zaehler() {
        jack_set_error_function([](const char*) {});
        jack_set_info_function([](const char*) {});
        c_ = jack_client_open("vindora-xrunzaehler", JackNoStartServer, nullptr);
        if (c_ == nullptr) return;
        jack_set_xrun_callback(
            c_,
            [](void* z) {
                static_cast<std::atomic<int64_t>*>(z)->fetch_add(1);
                return 0;
            },
            &xruns_);
        jack_activate(c_);
    }
    ~Zaehler() {
        if (c_ != nullptr) jack_client_close(c_);
    }
    bool da() const { return c_ != nullptr; }
    int64_t xruns() const { return xruns_.load(); }
    double rate() const { return jack_get_sample_rate(c_); }
    int64_t block() const { return jack_get_buffer_size(c_); }

private:
    jack_client_t* c_ = nullptr;
    std::atomic<int64_t> xruns_{0};
};

// The empty callback: silence out, nothing done with the input; it measures
// how long the driver keeps it.
class Leer final : public Audioverbraucher {
public:
    void ausgabe(float* links, float* rechts, int64_t anzahl) noexcept override {
        std::fill(links, links + anzahl, 0.0f);
        if (rechts != nullptr) std::fill(rechts, rechts + anzahl, 0.0f);
        aufrufe.fetch_add(1, std::memory_order_relaxed);
    }
    void eingabe(const float* const*, int64_t, int64_t, double) noexcept override {}
    std::atomic<int64_t> aufrufe{0};
};

struct Ergebnis {
    int64_t xruns = 0;
    int64_t aufrufe = 0;
    double groessteRechnenMs = 0.0;
    double groessteWartenMs = 0.0;
    int64_t sekundenUeberPeriode = 0;  // health readings with a block longer than a period
};

// The engine with five tracks playing (last::fuenfSpuren), the metronome on,
// the session ring running.
struct Maschine {
    explicit Maschine(double rate) {
        einstellungen.ausgang = einstellungen.eingang = "JACK Audio Connection Kit:system";
        Tonmaschine::Umfeld u;
        u.protokoll = [](std::string_view) {};
        u.umgebung = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
        m = std::make_unique<Tonmaschine>(behaelter, Kernkonfiguration{rate, 5, 60.0, 64}, treiber, einstellungen, u);
        m->starten();
        if (m->mikrofonStatus().art != Tonmaschine::Mikrofonstatus::Art::erlaubt) {
            std::fprintf(stderr, "Start fehlgeschlagen: %s\n", m->mikrofonStatus().text.c_str());
            std::exit(1);
        }
        last::fuenfSpuren(*m, rate, 20.0);
        m->metronomAn(true);
        m->sessionStarten();
    }

    Behaelter behaelter;
    maschine::Einstellungen einstellungen;
    PortAudioTreiber treiber;
    std::unique_ptr<Tonmaschine> m;
};

// One slice: `sekunden` of which the first half second is not counted (a
// stream start rewires the JACK graph). With `m`, the main thread does what
// the model's tick does 30 times a second (a snapshot, the session drain) and
// reads the health once a second.
void scheibe(Zaehler& z, double sekunden, Tonmaschine* m, const std::function<int64_t()>& bloecke, double periodeMs,
             Ergebnis& e) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (m != nullptr) (void)m->gesundheit();
    const int64_t vorher = z.xruns();
    const int64_t bloeckeVorher = bloecke();
    const auto anfang = Uhr::now();
    const auto ende = anfang + std::chrono::duration<double>(sekunden - 0.5);
    auto naechsteSekunde = anfang + std::chrono::seconds(1);
    auto takt = anfang;
    while (Uhr::now() < ende) {
        takt += std::chrono::microseconds(33333);
        std::this_thread::sleep_until(takt);
        if (m == nullptr) continue;
        (void)m->momentaufnahme();
        (void)m->sessionLeeren();
        if (Uhr::now() >= naechsteSekunde) {
            naechsteSekunde += std::chrono::seconds(1);
            const auto g = m->gesundheit();
            e.groessteRechnenMs = std::max(e.groessteRechnenMs, g.rechnenMs);
            e.groessteWartenMs = std::max(e.groessteWartenMs, g.wartenMs);
            if (g.rechnenMs + g.wartenMs > periodeMs) e.sekundenUeberPeriode += 1;
        }
    }
    e.xruns += z.xruns() - vorher;
    e.aufrufe += bloecke() - bloeckeVorher;
}

}  // namespace

int main(int argc, char** argv) {
    const double sekunden = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 60.0;
    Zaehler z;
    if (!z.da()) {
        std::printf("kein JACK-Server erreichbar: übersprungen\n");
        return 0;
    }
    const double periodeMs = 1000.0 * static_cast<double>(z.block()) / z.rate();
    std::printf("JACK: %.0f Hz, %lld Frames (%.2f ms)\n", z.rate(), static_cast<long long>(z.block()), periodeMs);

    // The two run in turns of a few seconds, so a machine that gets busier
    // in between burdens both alike.
    Maschine ma(z.rate());
    ma.treiber.anhalten();
    PortAudioTreiber leerTreiber;
    Leer leer;
    Geraetewahl w;
    w.ausgangUID = w.eingangUID = "JACK Audio Connection Kit:system";
    w.mitEingang = true;
    leerTreiber.starten(leerTreiber.oeffnen(w).ausgangRate, leer);
    leerTreiber.anhalten();

    constexpr double kScheibe = 5.0;
    const auto runden = static_cast<int64_t>(std::ceil(sekunden / (kScheibe - 0.5)));
    Ergebnis e0, e1;
    for (int64_t r = 0; r < runden; ++r) {
        leerTreiber.fortsetzen();
        scheibe(z, kScheibe, nullptr, [&] { return leer.aufrufe.load(); }, periodeMs, e0);
        leerTreiber.anhalten();
        ma.treiber.fortsetzen();
        // The engine clock, in periods.
        scheibe(z, kScheibe, ma.m.get(), [&] { return ma.m->zaehler() / z.block(); }, periodeMs, e1);
        ma.treiber.anhalten();
    }
    const double gezaehlt = static_cast<double>(runden) * (kScheibe - 0.5);
    std::printf("gezählt je Fall: %.0f s in %lld Runden\n", gezaehlt, static_cast<long long>(runden));
    std::printf("leerer Rückruf:      %lld Xruns, %lld Aufrufe\n", static_cast<long long>(e0.xruns),
                static_cast<long long>(e0.aufrufe));
    std::printf("Maschine, 5 Spuren:  %lld Xruns, %lld Aufrufe, Rechnen höchstens %.3f ms (%.1f %% der Periode), "
                "Warten aufs Schloss höchstens %.3f ms\n",
                static_cast<long long>(e1.xruns), static_cast<long long>(e1.aufrufe), e1.groessteRechnenMs,
                100.0 * e1.groessteRechnenMs / periodeMs, e1.groessteWartenMs);
    std::printf("Sekunden mit einem Block über der Periode: %lld\n", static_cast<long long>(e1.sekundenUeberPeriode));
    std::printf("Xruns mehr als mit leerem Rückruf: %lld\n", static_cast<long long>(e1.xruns - e0.xruns));
    return 0;
}
