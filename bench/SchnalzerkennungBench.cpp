/*
 * Times the snap detector on a synthetic signal that is built once before timing and replayed in
 * full, after a reset, in each iteration.
 */
#include <cmath>
#include <span>
#include <vector>

#include "BenchHilfen.h"
#include "Schnalzerkennung.h"

// Ten seconds of room noise with a snap every half second, fed in 128-sample
// blocks as the input tap delivers them.
static void BM_Schnalzerkennung128(benchmark::State& state) {
    const double rate = 48000.0;
    const auto laenge = static_cast<size_t>(rate * 10.0);
    std::vector<float> signal(laenge);
    uint32_t zufall = 12345;
    for (size_t i = 0; i < laenge; ++i) {
        zufall = zufall * 1664525u + 1013904223u;
        // The upper 24 bits scale to [0, 1), so the noise stays within ±0.0025.
        signal[i] = 0.005f * (static_cast<float>(zufall >> 8) / 16777216.0f - 0.5f);
        const size_t inSnap = i % 24000;
        // A 5 ms burst near 9.9 kHz with a 2 ms decay constant; 480000 / 24000 gives 20 snaps.
        if (inSnap < 240) signal[i] += 0.8f * std::exp(-static_cast<float>(inSnap) / 96.0f) * std::sin(1.3f * inSnap);
    }
    Schnalzerkennung k(rate, 256);
    const std::span<const float> alles(signal);
    for (auto _ : state) {
        k.zuruecksetzen();
        // 480000 / 128 = 3750 whole blocks, so no samples are left over.
        for (size_t i = 0; i + 128 <= laenge; i += 128) {
            auto neu = k.verarbeite(alles.subspan(i, 128));
            benchmark::DoNotOptimize(neu);
        }
    }
    state.counters["einsaetze"] = static_cast<double>(k.einsaetze().size());
    echtzeitFaktor(state, 10.0);
}
BENCHMARK(BM_Schnalzerkennung128)->Unit(benchmark::kMillisecond);
