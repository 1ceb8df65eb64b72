// The engine host on the offline driver: render cost, lock hold times of
// the host operations, snapshot and mixdown.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "BenchHilfen.h"
#include "MaschinenHilfen.h"
#include "MaschinenLast.h"
#include "Schlagraster.h"

namespace {

constexpr double kRate = 48000.0;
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

// Render cost of 512-frame blocks; the mean and the worst block as a share of
// the block period (each block position keeps its fastest time over the
// iterations: a shared machine only ever adds time).
static void BM_Rendern5Spuren(benchmark::State& state) {
    Maschine ma(20.0);
    constexpr size_t kBloecke = 200;
    std::vector<float> l(kBlock), r(kBlock);
    std::vector<double> schnellste(kBloecke, 1e9);
    double summe = 0.0;
    double roh = 0.0;
    int64_t bloecke = 0;
    for (auto _ : state) {
        for (size_t b = 0; b < kBloecke; ++b) {
            const auto t0 = std::chrono::steady_clock::now();
            ma.treiber.ausgabeBlock(l, r);
            const double d = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            schnellste[b] = std::min(schnellste[b], d);
            summe += d;
            roh = std::max(roh, d);
            ++bloecke;
        }
        benchmark::DoNotOptimize(l.data());
    }
    const double periode = static_cast<double>(kBlock) / kRate;
    state.counters["mittel_prozent"] = 100.0 * summe / static_cast<double>(bloecke) / periode;
    state.counters["max_prozent"] = 100.0 * *std::max_element(schnellste.begin(), schnellste.end()) / periode;
    state.counters["roh_max_prozent"] = 100.0 * roh / periode;
    echtzeitFaktor(state, static_cast<double>(kBloecke * kBlock) / kRate);
}
BENCHMARK(BM_Rendern5Spuren)->Iterations(30)->Unit(benchmark::kMillisecond);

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
    for (auto _ : state) {
        const auto mix = ma.m->mischung();
        laenge = mix.size();
    }
    // The mix is as long as the slowest track plays (the one at 0.8).
    echtzeitFaktor(state, static_cast<double>(laenge) / kRate);
}
BENCHMARK(BM_Mischung5x60s)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
