/*
 * Times normalising a synthetic 60 s signal, taken as 48000 samples a second.
 */
#include <vector>

#include "BenchHilfen.h"
#include "Normalisierung.h"

static void BM_Normalisieren60s(benchmark::State& state) {
    std::vector<float> werte(48000 * 60);
    // 7919 shares no factor with 1000, so values cover 0 to 0.2997, never quite 0.3.
    for (size_t i = 0; i < werte.size(); ++i) werte[i] = 0.3f * static_cast<float>((i * 7919) % 1000) / 1000.0f;
    for (auto _ : state) {
        auto g = Normalisierung::normalisiere(werte, 0.3f);
        benchmark::DoNotOptimize(g);
    }
    echtzeitFaktor(state, 60.0);
}
BENCHMARK(BM_Normalisieren60s)->Unit(benchmark::kMillisecond);
