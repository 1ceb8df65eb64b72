// The engine host on a machine whose every core is busy: a render thread at
// 128 frames woken once per block period like a device callback, an input
// thread recording at the same rate, and the main thread running every host
// operation on a 60 s loop, the record swap and the content rotation
// included, with a short breath between them.
//
// Reported: the render thread's longest wait for the engine lock (budget
// 1 ms; `warten_budget` is the worst wait as a share of it) and how many
// blocks waited longer, `gehalten_max_ms` the longest part of a wait
// during which another thread held the lock (the rest the render thread
// itself was not running) and how many blocks that made wait longer than
// the budget, its longest block, and the blocks that finished
// after their deadline (one period after they were due); `verpasst_schloss`
// counts those the lock made late: without the wait they would have been in
// time; `verpasst_spaet` those that started a whole period late (the thread
// was not scheduled: nothing inside the block could have saved them),
// `verpasst_uebergeben` those that would have been in time without the
// input and host regions run at their start (`uebergeben_max_ms` the most
// a block spent on them), `verpasst_je_1000` the late blocks per thousand
// (runs of different length compare by it), `luecke_max_ms` the longest time between two block starts
// (the render thread not scheduled); `rueckfaelle` counts the host regions that waited in vain for a
// render block and took the lock themselves; `uebergabe_anteil` the share of operations that started while
// regions went to the render thread (while its blocks came). The label names the operation
// that ran during the longest wait;
// VINDORA_BENCH_JE_OP=1 prints each operation's longest wait and hold;
// VINDORA_BENCH_SELBST=1 has every thread take the lock itself (the peer:
// how the render thread fares when others hold the lock).
//
// Arguments. `last`: 0 one busy shell loop per core in a session of its own
// (a machine busy with other programs), 1 one busy thread per core inside
// this process (they share its scheduling group with the main thread).
// `echtzeit`: 1 runs the render and input threads at real-time priority,
// where the system allows it (else the case is skipped), as a desktop audio
// server grants it.

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BenchHilfen.h"
#include "MaschinenHilfen.h"
#include "MaschinenLast.h"

namespace {

constexpr double kRate = 48000.0;
constexpr int64_t kBlock = 128;
constexpr int64_t kLang = 60 * 48000;
constexpr int64_t kKurz = 10 * 48000;
constexpr int64_t kPeriodeNs = kBlock * 1'000'000'000 / 48000;
constexpr int64_t kBudgetNs = 1'000'000;

int64_t jetztNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void schlafenBis(int64_t ns) {
    const timespec t{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

void rechnen(double& x) {
    for (int j = 0; j < 10000; ++j) x = x * 1.0000001 + 1e-9;
}

// One busy worker per core at normal priority for as long as it lives:
// child processes in a session of their own, or threads of this process.
class Dauerlast {
public:
    explicit Dauerlast(bool fremd) {
        const unsigned n = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned k = 0; k < n; ++k) {
            if (fremd) {
                // Spawned, not forked: a fork would share this process's
                // pages copy-on-write, and the engine's first write to each
                // would fault.
                posix_spawnattr_t attr;
                posix_spawnattr_init(&attr);
                posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
                char sh[] = "sh", c[] = "-c", schleife[] = "while :; do :; done";
                char* argv[] = {sh, c, schleife, nullptr};
                pid_t p = 0;
                if (posix_spawnp(&p, "sh", nullptr, &attr, argv, environ) == 0) kinder_.push_back(p);
                posix_spawnattr_destroy(&attr);
            } else {
                faeden_.emplace_back([this, k] {
                    double x = 1.0 + k;
                    while (!ende_.load(std::memory_order_relaxed)) rechnen(x);
                    benchmark::DoNotOptimize(x);
                });
            }
        }
    }
    ~Dauerlast() {
        ende_.store(true);
        for (auto& f : faeden_) f.join();
        for (const pid_t p : kinder_) kill(p, SIGKILL);
        for (const pid_t p : kinder_) waitpid(p, nullptr, 0);
    }
    size_t anzahl() const { return faeden_.size() + kinder_.size(); }

private:
    std::atomic<bool> ende_{false};
    std::vector<std::thread> faeden_;
    std::vector<pid_t> kinder_;
};

bool echtzeitPrioritaet() {
    sched_param p{};
    p.sched_priority = std::max(1, sched_get_priority_min(SCHED_FIFO) + 10);
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0;
}

// What the render thread saw, written by it alone and read after it ended.
struct Renderbild {
    int64_t bloecke = 0;
    int64_t warteMax = 0;
    int64_t fremdMax = 0;  // the part of a wait another thread held the lock
    int64_t fremdUeberBudget = 0;
    int64_t blockMax = 0;
    int64_t verpasst = 0;
    int64_t verpasstSchloss = 0;
    int64_t ueberBudget = 0;
    int64_t verpasstSpaet = 0;
    int64_t verpasstUebergeben = 0;
    int64_t uebergebenMax = 0;
    int64_t lueckeMax = 0;  // the longest time between two block starts
    int schlimmsteOp = -1;
    // The longest wait while each operation ran (index 0: between them).
    std::array<int64_t, 96> jeOp{};
    std::array<int64_t, 96> jeOpFremd{};
};

struct Operation {
    std::string name;
    std::function<void()> tun;
};

}  // namespace

static void BM_SchlossUnterLast(benchmark::State& state) {
    const bool fremdeLast = state.range(0) == 0;
    const bool echtzeit = state.range(1) == 1;
    maschine::Aufbau a(kRate, 60.0, 5);
    a.einstellungen.latenz = 0.0;
    Tonmaschine& m = *a.m;
    m.starten();
    if (std::getenv("VINDORA_BENCH_SELBST") != nullptr) m.uebergabeVorgeben(Maschinenschloss::Vorgabe::selbst);
    m.tempoSetzen(120.0, std::nullopt);
    const auto lang = SpurHilfen::rauschen(kLang, 7);
    std::vector<float> gedreht(lang);
    std::rotate(gedreht.begin(), gedreht.begin() + 12000, gedreht.end());
    m.laden(0, lang, false);
    for (int64_t i : {1, 2, 4}) m.laden(i, SpurHilfen::rauschen(kKurz, static_cast<uint32_t>(i)), false);
    m.schnittplanSetzen(2, SpurHilfen::gemischterPlan(kKurz, 256));
    m.effektArtSetzen(1, EffektArt::hall);
    for (int64_t i : {1, 2, 4}) m.effektAnteilSetzen(i, 0.4f);
    m.metronomAn(true);
    m.hoeren(true);

    std::atomic<int> aktuelleOp{-1};
    std::atomic<bool> ende{false};
    std::atomic<int> ohneEchtzeit{0};
    Renderbild bild;
    const Dauerlast last(fremdeLast);

    std::thread render([&] {
        if (echtzeit && !echtzeitPrioritaet()) ohneEchtzeit.store(1);
        std::vector<float> l(kBlock), r(kBlock);
        const int64_t start = jetztNs();
        int64_t k = 0;
        int64_t vorher = start;
        while (!ende.load(std::memory_order_relaxed)) {
            const int64_t soll = start + k * kPeriodeNs;
            schlafenBis(soll);
            const int64_t t0 = jetztNs();
            bild.lueckeMax = std::max(bild.lueckeMax, t0 - vorher);
            vorher = t0;
            const bool lief = a.treiber.ausgabeBlock(l, r);
            const int64_t t1 = jetztNs();
            if (lief) {
                const Tonmaschine::Blockzeiten zeiten = m.letzterBlock();
                const int64_t warten = zeiten.warten.count();
                const int64_t fremd = zeiten.fremd.count();
                const int64_t uebergeben = zeiten.uebergeben.count();
                const int64_t frist = soll + kPeriodeNs;
                const int op = aktuelleOp.load(std::memory_order_relaxed);
                bild.bloecke += 1;
                bild.blockMax = std::max(bild.blockMax, t1 - t0);
                if (warten > kBudgetNs) bild.ueberBudget += 1;
                if (fremd > kBudgetNs) bild.fremdUeberBudget += 1;
                bild.fremdMax = std::max(bild.fremdMax, fremd);
                if (t1 > frist) {
                    bild.verpasst += 1;
                    if (t1 - warten <= frist) bild.verpasstSchloss += 1;
                    if (t0 - soll > kPeriodeNs) bild.verpasstSpaet += 1;
                    if (t1 - uebergeben <= frist) bild.verpasstUebergeben += 1;
                }
                bild.uebergebenMax = std::max(bild.uebergebenMax, uebergeben);
                auto& w = bild.jeOp[static_cast<size_t>(op + 1)];
                w = std::max(w, warten);
                auto& f = bild.jeOpFremd[static_cast<size_t>(op + 1)];
                f = std::max(f, fremd);
                if (warten > bild.warteMax) {
                    bild.warteMax = warten;
                    bild.schlimmsteOp = op;
                }
            }
            ++k;
            // Far behind (the thread was not scheduled): on from now, as a
            // device goes on after an underrun.
            if (t1 > start + (k + 1) * kPeriodeNs) k = (t1 - start) / kPeriodeNs + 1;
        }
    });
    std::thread eingang([&] {
        if (echtzeit && !echtzeitPrioritaet()) ohneEchtzeit.store(1);
        std::vector<float> links(kBlock), rechts(kBlock);
        uint32_t x = 3;
        const int64_t start = jetztNs();
        int64_t k = 0;
        while (!ende.load(std::memory_order_relaxed)) {
            schlafenBis(start + k * kPeriodeNs);
            last::eingangsBlock(a.treiber, kRate, links, rechts, x);
            ++k;
            const int64_t t = jetztNs();
            if (t > start + (k + 1) * kPeriodeNs) k = (t - start) / kPeriodeNs + 1;
        }
    });

    Tonmaschine::Momentaufnahme bildKopie;
    Tonmaschine::Inhalt inhalt;
    bool gedrehtDran = false;
    const std::vector<int64_t> takt{0, 1};
    const auto naechsterInhalt = [&]() -> const std::vector<float>& {
        gedrehtDran = !gedrehtDran;
        return gedrehtDran ? gedreht : lang;
    };
    const std::vector<Operation> operationen{
        {"einstellungenAnwenden", [&] { m.einstellungenAnwenden(); }},
        {"quantisierenSetzen", [&] { m.quantisierenSetzen(false); }},
        {"loeschen", [&] { m.loeschen(3); }},
        {"klick Aufnahme", [&] { m.klick(3); }},
        {"laden", [&] { m.laden(0, lang, false); }},
        {"abtastwerte", [&] { benchmark::DoNotOptimize(m.abtastwerte(0).werte.data()); }},
        {"abtastwerte behalten", [&] { m.abtastwerte(0, inhalt); }},
        {"overdub an", [&] { m.overdub(0, true); }},
        {"sicherung", [&] { benchmark::DoNotOptimize(m.sicherung(0)); }},
        {"overdub aus", [&] { m.overdub(0, false); }},
        {"rueckgaengig", [&] { m.rueckgaengig(0); }},
        {"ausrichten", [&] { m.ausrichten(0, 12345); }},
        {"normalisieren", [&] { m.normalisieren(0); }},
        {"inhaltNeu", [&] { m.inhaltNeu(0, lang, false); }},
        {"gespielteWerte", [&] { benchmark::DoNotOptimize(m.gespielteWerte(2).data()); }},
        {"tauschen", [&] { m.tauschen(0, naechsterInhalt(), 120.0, false); }},
        {"platteEinpassen", [&] { m.platteEinpassen(0, 120.0, false); }},
        {"drehungSetzen", [&] {
             // The rotated undo copy is made before, as the model makes it.
             const std::vector<float>& neu = naechsterInhalt();
             m.drehungSetzen(0, neu, std::optional<std::vector<float>>(neu), -12000.0, std::nullopt);
         }},
        {"klick Aufnahme Ende", [&] { m.klick(3); }},
        {"bremsenTaste", [&] { m.bremsenTaste(1, 0.5, false); }},
        {"bremsenTaste anwerfen", [&] { m.bremsenTaste(1, 0.5, true); }},
        {"backspin", [&] { m.backspin(4, 0.5); }},
        {"scratch", [&] { m.scratch(1, -0.7); }},
        {"scratchEnde", [&] { m.scratchEnde(1); }},
        {"plattenFaktor", [&] { m.plattenFaktor(1, 0.5, true); m.plattenFaktor(1, 1.0, true); }},
        {"tempoFaktorSetzen", [&] { m.tempoFaktorSetzen(4, 1.1); }},
        {"filter", [&] { m.filter(1, 0.3); }},
        {"lautstaerkeSetzen", [&] { m.lautstaerkeSetzen(1, 0.7f); }},
        {"effektAnteilSetzen", [&] { m.effektAnteilSetzen(0, 0.3f); }},
        {"effektArtSetzen", [&] { m.effektArtSetzen(0, EffektArt::hall); }},
        {"schnittplanSetzen", [&] { m.schnittplanSetzen(0, SpurHilfen::gemischterPlan(kLang, 4096)); }},
        {"schnittplan", [&] { benchmark::DoNotOptimize(m.schnittplan(0)); }},
        {"schnittplanAnzahl", [&] { benchmark::DoNotOptimize(m.schnittplanAnzahl(0)); }},
        {"aufnahmeSimulieren", [&] {
             m.loeschen(3);
             m.aufnahmeSimulieren(3, lang);
         }},
        {"kleine Lesungen", [&] {
             benchmark::DoNotOptimize(m.stellung(0));
             benchmark::DoNotOptimize(m.aufnahmeTempo(0));
             benchmark::DoNotOptimize(m.tempo());
             benchmark::DoNotOptimize(m.referenzTempo());
             benchmark::DoNotOptimize(m.hauptLaenge());
             benchmark::DoNotOptimize(m.schlaegeJeRunde());
             benchmark::DoNotOptimize(m.latenzAusgleich());
             benchmark::DoNotOptimize(m.energie(0));
         }},
        {"tempoAusSchleife", [&] { m.tempoAusSchleife(120.0); }},
        {"tempoSetzen", [&] { m.tempoSetzen(121.0, 0); }},
        {"schlaegeJeRunde", [&] { m.schlaegeJeRunde(int64_t{8}); }},
        {"zurAusgangslage", [&] { m.zurAusgangslage(); }},
        {"referenzSetzen", [&] { m.referenzSetzen(120.0); }},
        {"inDenTakt", [&] { m.inDenTakt(takt); }},
        {"allesInDenTakt", [&] { m.allesInDenTakt(); }},
        {"alleSpielenOderAnhalten", [&] { m.alleSpielenOderAnhalten(); m.alleSpielenOderAnhalten(); }},
        {"metronomAnSchleifeLegen", [&] { m.metronomAnSchleifeLegen(); }},
        {"metronomAn", [&] { m.metronomAn(true); }},
        {"hoeren", [&] { m.hoeren(true); }},
        {"crossfader", [&] { m.crossfader(0.3, Crossfader::Kurve::mittel); }},
        {"hauptlautstaerkeSetzen", [&] { m.hauptlautstaerkeSetzen(0.9f); }},
        {"tempoNurVorgabeSetzen", [&] { m.tempoNurVorgabeSetzen(false); }},
        {"zeitdehnenSetzen", [&] { m.zeitdehnenSetzen(true); }},
        {"slipSetzen", [&] { m.slipSetzen(true); }},
        {"gesperrt", [&] { m.gesperrt([](Schleifenverbund& v, Metronom& mt) { return v.tempo().value_or(mt.bpm()); }); }},
        {"momentaufnahme", [&] { benchmark::DoNotOptimize(m.momentaufnahme()); }},
        {"momentaufnahme behalten", [&] { m.momentaufnahme(bildKopie); }},
        {"taktdaten", [&] { benchmark::DoNotOptimize(m.taktdaten(0)); }},
        {"gesundheit", [&] { benchmark::DoNotOptimize(m.gesundheit()); }},
        {"aufnahmeSekunden", [&] { benchmark::DoNotOptimize(m.aufnahmeSekunden(3)); }},
        {"kunststuecke", [&] { benchmark::DoNotOptimize(m.kunststuecke()); }},
        {"sessionStarten", [&] { m.sessionStarten(); }},
        {"sessionLeeren", [&] { benchmark::DoNotOptimize(m.sessionLeeren()); }},
        {"sessionStoppen", [&] { benchmark::DoNotOptimize(m.sessionStoppen()); }},
        {"mischung", [&] { benchmark::DoNotOptimize(m.mischung()); }},
        {"neustarten", [&] { m.neustarten(); }},
    };

    std::vector<int64_t> halten(operationen.size(), 0);
    std::vector<int64_t> rueckfaelle(operationen.size(), 0);
    int64_t uebergeben = 0, gestartet = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < operationen.size(); ++k) {
            aktuelleOp.store(static_cast<int>(k), std::memory_order_relaxed);
            m.laengsteSperre();
            if (m.uebergabe()) uebergeben += 1;
            gestartet += 1;
            const int64_t r0 = m.rueckfaelle();
            operationen[k].tun();
            rueckfaelle[k] += m.rueckfaelle() - r0;
            // Any thread's longest hold, the render thread's blocks included.
            halten[k] = std::max<int64_t>(halten[k], m.laengsteSperre().count());
            aktuelleOp.store(-1, std::memory_order_relaxed);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    ende.store(true);
    render.join();
    eingang.join();
    if (ohneEchtzeit.load() != 0) {
        state.SkipWithError("keine Echtzeit-Prioritaet erlaubt");
        return;
    }

    if (std::getenv("VINDORA_BENCH_JE_OP") != nullptr)
        for (size_t k = 0; k <= operationen.size(); ++k)
            std::fprintf(stderr, "%-28s| warten %8.3f ms (gehalten %8.3f ms) | halten %8.3f ms | rueckfaelle %lld\n",
                         k == 0 ? "(dazwischen)" : operationen[k - 1].name.c_str(),
                         static_cast<double>(bild.jeOp[k]) / 1e6, static_cast<double>(bild.jeOpFremd[k]) / 1e6,
                         k == 0 ? 0.0 : static_cast<double>(halten[k - 1]) / 1e6,
                         k == 0 ? 0LL : static_cast<long long>(rueckfaelle[k - 1]));
    const double warteMs = static_cast<double>(bild.warteMax) / 1e6;
    state.counters["lastarbeiter"] = static_cast<double>(last.anzahl());
    state.counters["bloecke"] = static_cast<double>(bild.bloecke);
    state.counters["warten_max_ms"] = warteMs;
    state.counters["warten_budget"] = static_cast<double>(bild.warteMax) / static_cast<double>(kBudgetNs);
    state.counters["warten_ueber_budget"] = static_cast<double>(bild.ueberBudget);
    state.counters["gehalten_max_ms"] = static_cast<double>(bild.fremdMax) / 1e6;
    state.counters["gehalten_ueber_budget"] = static_cast<double>(bild.fremdUeberBudget);
    state.counters["block_max_ms"] = static_cast<double>(bild.blockMax) / 1e6;
    state.counters["periode_ms"] = static_cast<double>(kPeriodeNs) / 1e6;
    state.counters["verpasst"] = static_cast<double>(bild.verpasst);
    state.counters["verpasst_schloss"] = static_cast<double>(bild.verpasstSchloss);
    state.counters["verpasst_spaet"] = static_cast<double>(bild.verpasstSpaet);
    state.counters["verpasst_uebergeben"] = static_cast<double>(bild.verpasstUebergeben);
    state.counters["verpasst_je_1000"] =
        1000.0 * static_cast<double>(bild.verpasst) / static_cast<double>(std::max<int64_t>(1, bild.bloecke));
    state.counters["uebergeben_max_ms"] = static_cast<double>(bild.uebergebenMax) / 1e6;
    state.counters["luecke_max_ms"] = static_cast<double>(bild.lueckeMax) / 1e6;
    state.counters["rueckfaelle"] = static_cast<double>(m.rueckfaelle());
    state.counters["uebergabe_anteil"] =
        static_cast<double>(uebergeben) / static_cast<double>(std::max<int64_t>(1, gestartet));
    if (bild.schlimmsteOp >= 0)
        state.SetLabel("laengstes Warten bei " + operationen[static_cast<size_t>(bild.schlimmsteOp)].name);
}
BENCHMARK(BM_SchlossUnterLast)
    ->ArgNames({"last", "echtzeit"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(10)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
