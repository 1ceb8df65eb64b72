// The engine host on the offline driver: render cost, lock hold times of
// the host operations, snapshot and mixdown.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <span>
#include <thread>
#include <vector>

#include "BenchHilfen.h"
#include "MaschinenHilfen.h"
#include "MaschinenLast.h"
#include "Schlagraster.h"

namespace {

constexpr double kRate = 48000.0;

// FNV-1a over the bits of the samples, so two builds can be held against
// each other sample for sample (exact in a double counter).
uint32_t pruefsumme(std::span<const float> werte, uint32_t h = 2166136261u) {
    for (const float w : werte) {
        uint32_t b = 0;
        std::memcpy(&b, &w, sizeof b);
        for (int k = 0; k < 4; ++k) h = (h ^ ((b >> (8 * k)) & 0xFFu)) * 16777619u;
    }
    return h;
}
constexpr int64_t kBlock = 512;

// A started host (output only) with five tracks of `sekunden` playing, past
// their blend-ins.
struct Maschine {
    explicit Maschine(double sekunden) {
        Tonmaschine::Umfeld u;
        u.protokoll = [](std::string_view) {};
        u.umgebung = [](std::string_view n) -> std::optional<std::string> {
            if (n == "VINDORA_OHNE_MIKRO") return "1";
            return std::nullopt;
        };
        m = std::make_unique<Tonmaschine>(behaelter, Kernkonfiguration{kRate, 5, 60.0, 64}, treiber, einstellungen, u);
        m->starten();
        last::fuenfSpuren(*m, kRate, sekunden);
        std::vector<float> l0(kBlock), r0(kBlock);
        for (int k = 0; k < 100; ++k) treiber.ausgabeBlock(l0, r0);
    }

    Behaelter behaelter;
    OfflineTreiber treiber;
    maschine::Einstellungen einstellungen;
    std::unique_ptr<Tonmaschine> m;
};

}  // namespace

// Render cost of blocks of 128 or 512 frames; the mean and the worst block
// as a share of the block period (each block position keeps its fastest
// time over the iterations: a shared machine only ever adds time).
void renderMessen(benchmark::State& state, OfflineTreiber& treiber, int64_t block,
                  const std::function<void()>& jeBlock = {}, const std::function<void()>& ausserhalb = {}) {
    const size_t bloecke = static_cast<size_t>(102400 / block);  // 2.13 s of audio per iteration
    std::vector<float> l(static_cast<size_t>(block)), r(static_cast<size_t>(block));
    std::vector<double> schnellste(bloecke, 1e9);
    double summe = 0.0;
    double roh = 0.0;
    int64_t gezaehlt = 0;
    uint32_t summe0 = 2166136261u;
    bool erste = true;
    for (auto _ : state) {
        for (size_t b = 0; b < bloecke; ++b) {
            const auto t0 = std::chrono::steady_clock::now();
            if (jeBlock) jeBlock();
            treiber.ausgabeBlock(l, r);
            const double d = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            schnellste[b] = std::min(schnellste[b], d);
            summe += d;
            roh = std::max(roh, d);
            ++gezaehlt;
            if (erste) summe0 = pruefsumme(l, summe0);
        }
        erste = false;
        benchmark::DoNotOptimize(l.data());
        if (ausserhalb) {
            state.PauseTiming();
            ausserhalb();
            state.ResumeTiming();
        }
    }
    const double periode = static_cast<double>(block) / kRate;
    state.counters["mittel_prozent"] = 100.0 * summe / static_cast<double>(gezaehlt) / periode;
    state.counters["max_prozent"] = 100.0 * *std::max_element(schnellste.begin(), schnellste.end()) / periode;
    state.counters["roh_max_prozent"] = 100.0 * roh / periode;
    // Seconds of audio per second of render time, only the timed blocks.
    state.counters["pruefsumme"] = static_cast<double>(summe0);
    state.counters["x_echtzeit"] = static_cast<double>(gezaehlt * block) / kRate / summe;
    echtzeitFaktor(state, static_cast<double>(bloecke) * static_cast<double>(block) / kRate);
}

static void BM_Rendern5Spuren(benchmark::State& state) {
    Maschine ma(20.0);
    renderMessen(state, ma.treiber, state.range(0));
}
BENCHMARK(BM_Rendern5Spuren)->ArgName("block")->Arg(128)->Arg(512)->Iterations(30)->Unit(benchmark::kMillisecond);

// What a player runs: the five tracks, the metronome, a sixth track
// recording from the input (one input block per output block, on the same
// thread) and the session recording (drained outside the timed blocks).
static void BM_Spielbetrieb(benchmark::State& state) {
    const int64_t block = state.range(0);
    maschine::Aufbau a(kRate, 60.0, 6);
    a.einstellungen.latenz = 0.0;
    Tonmaschine& m = *a.m;
    m.starten();
    last::fuenfSpuren(m, kRate, 20.0);
    m.metronomAn(true);
    m.sessionStarten();
    std::vector<float> links(static_cast<size_t>(block)), rechts(static_cast<size_t>(block));
    uint32_t x = 3;
    const auto eingang = [&] { last::eingangsBlock(a.treiber, kRate, links, rechts, x); };
    m.klick(5);
    std::vector<float> l0(static_cast<size_t>(block)), r0(static_cast<size_t>(block));
    for (int64_t k = 0; k < 30 * 48000 / block && m.momentaufnahme().spuren[5].zustand != Spurzustand::aufnahme; ++k) {
        eingang();
        a.treiber.ausgabeBlock(l0, r0);
    }
    if (m.momentaufnahme().spuren[5].zustand != Spurzustand::aufnahme) {
        state.SkipWithError("keine Aufnahme");
        return;
    }
    renderMessen(state, a.treiber, block, eingang, [&] { benchmark::DoNotOptimize(m.sessionLeeren().werte.data()); });
    state.counters["aufnahme_s"] = m.aufnahmeSekunden(5);
}
BENCHMARK(BM_Spielbetrieb)->ArgName("block")->Arg(128)->Arg(512)->Iterations(20)->Unit(benchmark::kMillisecond);

// Host operations on a 60 s loop: 0 laden, 1 abtastwerte, 2 ausrichten,
// 3 normalisieren, 4 overdub on and off and rueckgaengig, 5 inhaltNeu,
// 6 gespielteWerte, 7 tauschen (one region by design), 8 loeschen and laden.
void operation(Tonmaschine& m, int art, const std::vector<float>& lang) {
    switch (art) {
        case 0: m.laden(0, lang, false); break;
        case 1: benchmark::DoNotOptimize(m.abtastwerte(0).werte.data()); break;
        case 2: m.ausrichten(0, 12345); break;
        case 3: m.normalisieren(0); break;
        case 4: m.overdub(0, true); m.overdub(0, false); m.rueckgaengig(0); break;
        case 5: m.inhaltNeu(0, lang, false); break;
        case 6: benchmark::DoNotOptimize(m.gespielteWerte(0).data()); break;
        case 7: m.tauschen(0, lang, 120.0, false); break;
        case 8: m.loeschen(0); m.laden(0, lang, false); break;
    }
}

// The longest single hold of the engine lock by the operation (no render
// thread, so every hold is the operation's). Each iteration's longest hold
// is kept; the median over the iterations is reported beside the worst,
// since a shared machine can pause a thread inside any region.
static void BM_LaengsteSperre(benchmark::State& state) {
    Maschine ma(2.0);
    ma.treiber.anhalten();
    const auto lang = SpurHilfen::rauschen(static_cast<int64_t>(60 * kRate), 77);
    ma.m->laden(0, lang, false);
    std::vector<double> halten;
    for (auto _ : state) {
        ma.m->laengsteSperre();
        operation(*ma.m, static_cast<int>(state.range(0)), lang);
        halten.push_back(static_cast<double>(ma.m->laengsteSperre().count()) / 1000.0);
    }
    std::sort(halten.begin(), halten.end());
    state.counters["halten_median_us"] = halten[halten.size() / 2];
    state.counters["halten_max_us"] = halten.back();
}
BENCHMARK(BM_LaengsteSperre)->ArgName("op")->DenseRange(0, 8)->Iterations(15)->Unit(benchmark::kMillisecond);

// The same operations while a render thread plays 32-frame blocks without
// pause: the longest the render thread waited for the lock (the hold plus
// the hand-over), median and worst over the iterations.
static void BM_RenderWartet(benchmark::State& state) {
    Maschine ma(2.0);
    const auto lang = SpurHilfen::rauschen(static_cast<int64_t>(60 * kRate), 77);
    ma.m->laden(0, lang, false);
    std::atomic<bool> ende{false};
    std::thread render([&] {
        std::vector<float> l(32), r(32);
        while (!ende.load()) ma.treiber.ausgabeBlock(l, r);
    });
    std::vector<double> warten;
    for (auto _ : state) {
        ma.m->gesundheit();
        operation(*ma.m, static_cast<int>(state.range(0)), lang);
        warten.push_back(ma.m->gesundheit().wartenMs * 1000.0);
    }
    ende.store(true);
    render.join();
    std::sort(warten.begin(), warten.end());
    state.counters["warten_median_us"] = warten[warten.size() / 2];
    state.counters["warten_max_us"] = warten.back();
}
BENCHMARK(BM_RenderWartet)->ArgName("op")->DenseRange(0, 8)->Iterations(15)->Unit(benchmark::kMillisecond);

// One locked region writing one 8192-sample piece.
static void BM_EinStueckGesperrt(benchmark::State& state) {
    Maschine ma(60.0);
    const auto stueck = SpurHilfen::rauschen(Tonmaschine::stueck, 5);
    int64_t ab = 0;
    for (auto _ : state) {
        ma.m->gesperrt([&](Schleifenverbund& v, Metronom&) { v.spur(0).teilUeberschreiben(stueck, ab); });
        ab = (ab + Tonmaschine::stueck) % (59 * 48000);
    }
}
BENCHMARK(BM_EinStueckGesperrt)->Unit(benchmark::kMicrosecond);

static void BM_Momentaufnahme(benchmark::State& state) {
    Maschine ma(10.0);
    for (auto _ : state) benchmark::DoNotOptimize(ma.m->momentaufnahme());
}
BENCHMARK(BM_Momentaufnahme)->Unit(benchmark::kMicrosecond);

// Mixdown of five 60 s tracks: 60 s of audio per call.
static void BM_Mischung5x60s(benchmark::State& state) {
    Maschine ma(60.0);
    size_t laenge = 0;
    uint32_t summe = 0;
    for (auto _ : state) {
        const auto mix = ma.m->mischung();
        laenge = mix.size();
        summe = pruefsumme(mix);
    }
    state.counters["pruefsumme"] = static_cast<double>(summe);
    // The mix is as long as the slowest track plays (the one at 0.8).
    echtzeitFaktor(state, static_cast<double>(laenge) / kRate);
}
BENCHMARK(BM_Mischung5x60s)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

namespace {
double prozessCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
}  // namespace

// The mixdown's CPU time (all its threads) against rendering the same
// audio live in 512-frame blocks, in one run; "cpu_verhaeltnis" is the
// mixdown's share of the live cost (the budget is 1.2).
static void BM_MischungGegenLive(benchmark::State& state) {
    Maschine ma(60.0);
    const int64_t laenge = static_cast<int64_t>(ma.m->mischung().size());
    std::vector<float> l(kBlock), r(kBlock);
    double misch = 0.0, live = 0.0;
    for (auto _ : state) {
        double t0 = prozessCpu();
        benchmark::DoNotOptimize(ma.m->mischung().data());
        misch += prozessCpu() - t0;
        t0 = prozessCpu();
        for (int64_t w = 0; w < laenge; w += kBlock) ma.treiber.ausgabeBlock(l, r);
        live += prozessCpu() - t0;
    }
    state.counters["misch_cpu_s"] = misch / static_cast<double>(state.iterations());
    state.counters["live_cpu_s"] = live / static_cast<double>(state.iterations());
    state.counters["cpu_verhaeltnis"] = misch / live;
}
BENCHMARK(BM_MischungGegenLive)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
