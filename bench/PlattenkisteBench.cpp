// The record crate's costs: one frame of a spinning crate record, reading
// the whole crate, and putting a long record on a turntable at once. Each
// reports "budget": its time as a share of the most it may take (below 1
// keeps the budget), measured in the same run.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AnwendungsHilfen.h"
#include "DateiHilfen.h"
#include "DrehendePlatte.h"
#include "Plattenkiste.h"
#include "WavDatei.h"

namespace {

double sekundenSeit(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One frame of a spinning record of the popover's slot size (76), redrawn
// through the widget's backing store; budget 0.3 ms.
void BM_DrehendePlatteBild(benchmark::State& state) {
    anwendung();
    DrehendePlatte platte(PlattenBild{QColor(255, 150, 0), 3});
    platte.resize(76, 76);
    platte.show();
    platte.drehenSetzen(true);
    QCoreApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) platte.repaint();
    state.counters["budget"] = sekundenSeit(start) / static_cast<double>(state.iterations()) / 0.3e-3;
}
BENCHMARK(BM_DrehendePlatteBild)->Unit(benchmark::kMicrosecond);

// A 16-bit PCM stereo WAV at 48 kHz from interleaved samples.
void stereoWav(const std::vector<float>& werte, const std::filesystem::path& nach) {
    std::vector<int16_t> rahmen(werte.size());
    for (size_t i = 0; i < werte.size(); ++i)
        rahmen[i] = static_cast<int16_t>(std::lround(std::clamp(werte[i], -1.0f, 1.0f) * 32767.0f));
    dateien::legen(nach, dateien::wav16(rahmen, 2, 48000));
}

// A crate root of its own under the bench's private home (VINDORA_ASSIGN),
// seeding marked done, removed when the benchmark ends.
struct Kiste {
    // The private home first: the folder goes below it.
    Kiste() {
        anwendung();
        ordner = std::make_unique<dateien::Ordner>();
    }
    std::unique_ptr<dateien::Ordner> ordner;
};

// Reading the whole crate (5 turntables × 8 slots, every slot holding a
// record); budget 5 ms.
void BM_KisteLesen(benchmark::State& state) {
    Kiste kiste;
    const std::vector<float> kurz(4800, 0.1f);
    for (int64_t t = 0; t < 5; ++t)
        for (int64_t f = 0; f < Plattenkiste::kFaecher; ++f) {
            std::filesystem::create_directories(Plattenkiste::fachOrdner(t, f));
            WavDatei::schreibe(kurz, 48000.0, Plattenkiste::fachOrdner(t, f) / "Platte.wav");
        }
    auto m = offlineModell();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) m->kisteLesen();
    state.counters["budget"] = sekundenSeit(start) / static_cast<double>(state.iterations()) / 5e-3;
}
BENCHMARK(BM_KisteLesen)->Unit(benchmark::kMicrosecond);

// Putting a 60 s 48 kHz stereo WAV from the crate on a stopped turntable at
// once, on the main thread (read, mix down, load, fit the tempo); budget
// 150 ms.
void BM_PlatteSofortLaden(benchmark::State& state) {
    Kiste kiste;
    const int64_t rahmen = 60 * 48000;
    std::vector<float> stereo(static_cast<size_t>(2 * rahmen));
    uint32_t saat = 7;
    for (size_t i = 0; i < stereo.size(); ++i) {
        saat = saat * 1664525u + 1013904223u;
        // A beat every half second over a little noise.
        const double t = static_cast<double>(i / 2) / 48000.0;
        const double schlag = std::fmod(t, 0.5) < 0.02 ? 0.8 : 0.0;
        stereo[i] = static_cast<float>(schlag + 0.05 * (static_cast<double>(saat >> 8) / 16777216.0 - 0.5));
    }
    const std::filesystem::path ordner = Plattenkiste::fachOrdner(0, 0);
    std::filesystem::create_directories(ordner);
    stereoWav(stereo, ordner / "Lang.wav");
    auto m = offlineModell();
    m->kisteLesen();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) m->platteLaden(0, 0, false);
    state.counters["budget"] = sekundenSeit(start) / static_cast<double>(state.iterations()) / 0.150;
}
BENCHMARK(BM_PlatteSofortLaden)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
