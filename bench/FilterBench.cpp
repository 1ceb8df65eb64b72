/*
 * Times a filter and a band meter on one repeated 512-sample block at 48 kHz. Each object lives
 * through the whole run, and its per-block call brackets the sample loop: before it for the
 * filter, after it for the meter.
 */
#include <vector>

#include "BenchHilfen.h"
#include "Filter.h"

namespace {
constexpr double kRate = 48000;
constexpr int kBlock = 512;

std::vector<float> signal() {
    std::vector<float> w(kBlock);
    // Stays within -0.5 to 0.5: i = 1 gives 37 - 50 = -13, hence -0.13.
    for (int i = 0; i < kBlock; ++i) w[i] = 0.5f * static_cast<float>((i * 37) % 101 - 50) / 50.0f;
    return w;
}
}  // namespace

// An active filter with the knob moving, so every block recomputes coefficients.
static void BM_DJFilter48k(benchmark::State& state) {
    DJFilter f(kRate);
    const auto ein = signal();
    std::vector<float> aus(kBlock);
    int64_t bloecke = 0;
    for (auto _ : state) {
        // Blocks 0 to 99 get -0.6, blocks 100 to 199 get 0.6, and so on.
        f.wertSetzen((bloecke++ / 100) % 2 ? 0.6 : -0.6);
        f.blockAnfang(kBlock);
        for (int i = 0; i < kBlock; ++i) aus[i] = f.verarbeite(ein[i]);
        benchmark::DoNotOptimize(aus.data());
        benchmark::ClobberMemory();
    }
    echtzeitFaktor(state, kBlock / kRate);
}
BENCHMARK(BM_DJFilter48k);

static void BM_Baender48k(benchmark::State& state) {
    Baender b(kRate);
    const auto ein = signal();
    for (auto _ : state) {
        for (int i = 0; i < kBlock; ++i) b.verarbeite(ein[i]);
        b.blockEnde(kBlock);
        benchmark::DoNotOptimize(b.pegel());
    }
    echtzeitFaktor(state, kBlock / kRate);
}
BENCHMARK(BM_Baender48k);
