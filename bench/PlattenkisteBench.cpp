// The record crate's costs: one frame of a spinning crate record, reading
// the whole crate, and putting a long record on a turntable at once. Each
// reports "budget": its time as a share of the most it may take (below 1
// keeps the budget), measured in the same run.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "AnwendungsHilfen.h"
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
    std::string d;
    const auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) d.push_back(static_cast<char>(v >> (8 * i))); };
    const auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) d.push_back(static_cast<char>(v >> (8 * i))); };
    const auto daten = static_cast<uint32_t>(werte.size() * 2);
    d += "RIFF";
    u32(36 + daten);
    d += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(2);
    u32(48000);
    u32(48000 * 4);
    u16(4);
    u16(16);
    d += "data";
    u32(daten);
    for (const float w : werte) u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(w, -1.0f, 1.0f) * 32767.0f))));
    std::ofstream(nach, std::ios::binary) << d;
}

// A crate root of its own under the bench's private home, set as
// VINDORA_ASSIGN; removed with its folder when the benchmark ends.
struct Kiste {
    Kiste() {
        anwendung();
        std::string vorlage = std::string(std::getenv("HOME")) + "/kiste-XXXXXX";
        basis = mkdtemp(vorlage.data());
        setenv("VINDORA_ASSIGN", (basis / "Assign").c_str(), 1);
        std::filesystem::create_directories(basis / "Assign");
        // No start records or examples: the crate holds what the benchmark puts there.
        for (const char* marke : {".grundausstattung", ".beispielplatten"}) std::ofstream(basis / "Assign" / marke) << "x\n";
    }
    ~Kiste() {
        unsetenv("VINDORA_ASSIGN");
        std::error_code f;
        std::filesystem::remove_all(basis, f);
    }
    std::filesystem::path basis;
};

// Reading the whole crate (5 turntables × 8 slots, every slot holding a
// record); budget 5 ms.
void BM_KisteLesen(benchmark::State& state) {
    Kiste kiste;
    const std::vector<float> kurz(4800, 0.1f);
    for (int64_t t = 0; t < 5; ++t)
        for (int64_t f = 0; f < Plattenkiste::faecher; ++f) {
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
