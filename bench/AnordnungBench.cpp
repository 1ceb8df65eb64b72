#include <benchmark/benchmark.h>

#include "Anordnung.h"

// A window being resized: every call gets another size, across the column,
// row and video branches.
static void BM_Anordnung(benchmark::State& state) {
    const bool mitVideo = state.range(0) != 0;
    double w = 700, h = 500;
    for (auto _ : state) {
        w = w < 2600 ? w + 7.5 : 700;
        h = h < 1500 ? h + 3.25 : 500;
        Anordnung a(w, h, 180, true, mitVideo);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_Anordnung)->Arg(0)->Arg(1);
