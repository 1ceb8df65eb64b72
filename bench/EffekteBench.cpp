/*
 * Times two audio effects at 48 kHz by sending one fixed 512-sample noise block through the same
 * effect object again and again, so its internal state carries over between iterations.
 */
#include <vector>

#include "BenchHilfen.h"
#include "Effekte.h"

namespace {

constexpr double kRate = 48000;
constexpr int kBlock = 512;

std::vector<float> rauschen(size_t n) {
    std::vector<float> w(n);
    uint32_t s = 12345;
    for (float& x : w) {
        s = s * 1664525u + 1013904223u;
        // Read as signed, the wrapped 32-bit state spans -2^31 to 2^31 - 1, so the scale gives
        // noise within -0.5 to 0.5.
        x = static_cast<float>(static_cast<int32_t>(s)) * 0x1p-32f;
    }
    return w;
}

void effektBlock(benchmark::State& state, Effekt& e) {
    const auto ein = rauschen(kBlock);
    std::vector<float> aus(kBlock);
    for (auto _ : state) {
        for (int i = 0; i < kBlock; ++i) aus[i] = e.verarbeite(ein[i], 0.4f);
        benchmark::DoNotOptimize(aus.data());
        benchmark::ClobberMemory();
    }
    echtzeitFaktor(state, kBlock / kRate);
}

}  // namespace

static void BM_Verzoegerung48k(benchmark::State& state) {
    Verzoegerung d(kRate, 2);
    d.tempoSetzen(120);
    effektBlock(state, d);
}
BENCHMARK(BM_Verzoegerung48k);

static void BM_Hall48k(benchmark::State& state) {
    Hall h(kRate, 0.84f, 0.2f);
    effektBlock(state, h);
}
BENCHMARK(BM_Hall48k);
