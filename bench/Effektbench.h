#pragma once
// What the effect benchmarks share beyond the frame measurement: the engine
// or a skipped run, and the frame figures they report.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "Effektmessung.h"
#include "GPU.h"
#include "Videoeffekte.h"

namespace effektmessung {

// The engine with `liste`; none (the run skipped) without a device.
inline std::unique_ptr<Videoeffekte> maschine(benchmark::State& state, const Effektliste& liste) {
    try {
        return std::make_unique<Videoeffekte>(liste);
    } catch (const GPUFehler&) {
        state.SkipWithError("no GPU device");
        return nullptr;
    }
}

// Median and p95 of the whole frame and of the GPU work, the Blur peer from
// the same run, and the ratios against the effect's budget and the peer.
inline void budgetZahlen(benchmark::State& state, const Zahlen& z, const Zahlen& blur, double budget) {
    const auto ms = [](double s) { return s * 1000.0; };
    const double median = quantil(z.gesamt, 0.5), p95 = quantil(z.gesamt, 0.95);
    state.counters["Bild_med_ms"] = ms(median);
    state.counters["Bild_p95_ms"] = ms(p95);
    state.counters["GPU_med_ms"] = ms(quantil(z.rechnen, 0.5));
    state.counters["Blur_med_ms"] = ms(quantil(blur.gesamt, 0.5));
    state.counters["Blur_p95_ms"] = ms(quantil(blur.gesamt, 0.95));
    state.counters["med/Budget"] = median / budget;
    state.counters["p95/Budget"] = p95 / budget;
    state.counters["zuBlur"] = median / std::max(1e-9, quantil(blur.gesamt, 0.5));
}

}  // namespace effektmessung
