#include <unistd.h>

#include <filesystem>
#include <fstream>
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

// A valid two-sample file, alone (argument 0), with 64 MiB of zeros behind
// it on a sparse file (1), and the same with the RIFF size an unfinished
// writer leaves, so the walk runs into the zeros (2): both must cost about
// as much as the plain file, not seconds.
static void BM_WavNullenHinterDenDaten(benchmark::State& state) {
    const auto pfad =
        std::filesystem::temp_directory_path() / ("vindora-bench-nullen-" + std::to_string(::getpid()) + ".wav");
    WavDatei::schreibe(std::vector<float>{0.5f, 0.25f}, 48000, pfad);
    if (state.range(0) >= 1) std::filesystem::resize_file(pfad, int64_t{64} << 20);
    if (state.range(0) == 2) {
        std::fstream f(pfad, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(4);
        f.write("\xFF\xFF\xFF\xFF", 4);
    }
    for (auto _ : state) {
        auto inhalt = WavDatei::lese(pfad);
        benchmark::DoNotOptimize(inhalt.werte.data());
    }
    std::filesystem::remove(pfad);
}
BENCHMARK(BM_WavNullenHinterDenDaten)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
