#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "BenchHilfen.h"
#include "Schleifenspur.h"
#include "SpurHilfen.h"
#include "Zahlen.h"

namespace {

constexpr double kRate = 48000.0;

enum Art { schlicht = 0, gedehnt = 1, geschnitten = 2 };

// A playing track of 10 s in one of the three playback modes.
void einrichten(Schleifenspur& s, int64_t art, const Schnittplan& plan) {
    s.setzeInhalt(SpurHilfen::rauschen(static_cast<int64_t>(10 * kRate), 99));
    if (art == gedehnt) s.antrieb().sollSetzen(1.3);
    if (art == geschnitten) {
        s.schnittplanSetzen(&plan);
        s.antrieb().sollSetzen(1.2);
    }
}

}  // namespace

// Cost of one playing track per output sample.
static void BM_SpurJeWert(benchmark::State& state) {
    Schleifenspur s(0, kRate, 12.0);
    const Schnittplan plan = SpurHilfen::gemischterPlan(static_cast<int64_t>(10 * kRate), 64);
    einrichten(s, state.range(0), plan);
    constexpr int64_t kBlock = 4800;
    for (auto _ : state) {
        float summe = 0.0f;
        for (int64_t i = 0; i < kBlock; ++i) summe += s.naechsterWert();
        benchmark::DoNotOptimize(summe);
    }
    state.counters["s_je_Wert"] =
        benchmark::Counter(static_cast<double>(kBlock), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    echtzeitFaktor(state, static_cast<double>(kBlock) / kRate);
}
BENCHMARK(BM_SpurJeWert)->Arg(schlicht)->Arg(gedehnt)->Arg(geschnitten)->ArgName("art");

// The worst 512-frame block of a stretched track: a block that holds a grain
// start also runs the correlation search. Every iteration plays the same
// block sequence from a fresh track; each block keeps its fastest time over
// the iterations (a shared machine only ever adds time), and the slowest of
// these is the worst block. The raw slowest block seen is reported beside it.
static void BM_DehnungSchlechtesterBlock(benchmark::State& state) {
    constexpr int64_t kBlock = 512;
    constexpr size_t kBloecke = 400;
    const std::vector<float> inhalt = SpurHilfen::rauschen(static_cast<int64_t>(10 * kRate), 99);
    std::vector<double> schnellste(kBloecke, 1e9);
    double roh = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        Schleifenspur s(0, kRate, 12.0);
        s.setzeInhalt(inhalt);
        s.antrieb().sollSetzen(1.3);
        for (int64_t i = 0; i < 10 * kBlock; ++i) s.naechsterWert();  // past the 10 ms blend-in
        state.ResumeTiming();
        for (size_t b = 0; b < kBloecke; ++b) {
            const auto t0 = std::chrono::steady_clock::now();
            float summe = 0.0f;
            for (int64_t i = 0; i < kBlock; ++i) summe += s.naechsterWert();
            benchmark::DoNotOptimize(summe);
            const double dauer = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            schnellste[b] = std::min(schnellste[b], dauer);
            roh = std::max(roh, dauer);
        }
    }
    const double schlechteste = *std::max_element(schnellste.begin(), schnellste.end());
    const double periode = static_cast<double>(kBlock) / kRate;
    state.counters["max_us"] = schlechteste * 1e6;
    state.counters["max_prozent"] = 100.0 * schlechteste / periode;
    state.counters["roh_max_us"] = roh * 1e6;
}
BENCHMARK(BM_DehnungSchlechtesterBlock)->Iterations(40)->Unit(benchmark::kMillisecond);

// One correlation search for a new grain.
static void BM_Kornsuche(benchmark::State& state) {
    Dehnleser d(kRate, 2);
    const std::vector<float> p = SpurHilfen::rauschen(static_cast<int64_t>(10 * kRate), 99);
    int64_t c = 1000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.besterStart(p, static_cast<int64_t>(p.size()), c, c + 300));
        c = (c + 1297) % static_cast<int64_t>(p.size());
    }
}
BENCHMARK(BM_Kornsuche)->Unit(benchmark::kMicrosecond);

// Offline rendering of a 60 s loop with a slice plan.
static void BM_Gerendert60sMitPlan(benchmark::State& state) {
    Schleifenspur s(0, kRate, 60.0);
    const int64_t l = static_cast<int64_t>(60 * kRate);
    s.setzeInhalt(SpurHilfen::rauschen(l, 99));
    const Schnittplan plan = SpurHilfen::gemischterPlan(l, 256);
    s.schnittplanSetzen(&plan);
    for (auto _ : state) {
        std::vector<float> aus = s.gerendert(1.2);
        benchmark::DoNotOptimize(aus.data());
    }
    echtzeitFaktor(state, 60.0 / 1.2);
}
BENCHMARK(BM_Gerendert60sMitPlan)->Unit(benchmark::kMillisecond);
