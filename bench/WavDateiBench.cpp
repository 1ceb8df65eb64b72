#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BenchHilfen.h"
#include "WavDatei.h"

// Writes a 60 s core file and reads it back, as a set save and load does per track.
static void BM_WavSchreibenLesen60s(benchmark::State& state) {
    std::vector<float> werte(48000 * 60);
    for (size_t i = 0; i < werte.size(); ++i) werte[i] = static_cast<float>(i % 977) / 977.0f - 0.5f;
    const auto pfad = std::filesystem::temp_directory_path() / ("vindora-bench-" + std::to_string(::getpid()) + ".wav");
    for (auto _ : state) {
        WavDatei::schreibe(werte, 48000, pfad);
        auto inhalt = WavDatei::lese(pfad);
        benchmark::DoNotOptimize(inhalt.werte.data());
    }
    std::filesystem::remove(pfad);
    echtzeitFaktor(state, 60.0);
}
BENCHMARK(BM_WavSchreibenLesen60s)->Unit(benchmark::kMillisecond);
