#include "BenchHilfen.h"
#include "Metronom.h"

// The beat test once per output sample over a running clock, as the render
// callback calls it while the metronome sounds or a recording waits.
static void BM_MetronomSchlag(benchmark::State& state) {
    Metronom m(48000.0);
    m.bpmSetzen(123.4);
    m.phaseSetzen(777);
    int64_t z = 0;
    constexpr int64_t kBlock = 4800;
    for (auto _ : state) {
        int64_t schlaege = 0;
        for (int64_t i = 0; i < kBlock; ++i) schlaege += m.schlag(z++).has_value();
        benchmark::DoNotOptimize(schlaege);
    }
    state.counters["s_je_Wert"] =
        benchmark::Counter(static_cast<double>(kBlock), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MetronomSchlag);
