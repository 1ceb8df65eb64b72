// Export of a ten-minute session into every format (streamed from the raw
// file in blocks) and import of a five-minute compressed file.

#include <sys/resource.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "Audiodatei.h"
#include "Audioschreiber.h"
#include "BenchHilfen.h"
#include "Privatordner.h"
#include "Sessionmitschnitt.h"

namespace {

constexpr double kRate = 48000;

// Music-like material: a few drifting partials and some noise, in blocks.
void erzeuge(int64_t anfang, std::vector<float>& block) {
    uint32_t zufall = static_cast<uint32_t>(anfang) * 2654435761u + 1;
    for (size_t i = 0; i < block.size(); ++i) {
        const double t = static_cast<double>(anfang + static_cast<int64_t>(i)) / kRate;
        zufall = zufall * 1664525u + 1013904223u;
        const double rauschen = (static_cast<double>(zufall >> 8) / 16777216.0 - 0.5) * 0.1;
        const double x = 0.4 * std::sin(2 * M_PI * (220 + 20 * std::sin(t * 0.3)) * t) +
                         0.2 * std::sin(2 * M_PI * 1375 * t) * std::sin(2 * M_PI * 2 * t) + rauschen;
        block[i] = static_cast<float>(x);
    }
}

Sessionmitschnitt& zehnMinuten() {
    static std::unique_ptr<Sessionmitschnitt> s = [] {
        auto neu = std::make_unique<Sessionmitschnitt>(kRate);
        std::vector<float> block(1600);  // one tick's worth, as the model appends
        const auto gesamt = static_cast<int64_t>(600 * kRate);
        for (int64_t i = 0; i < gesamt; i += static_cast<int64_t>(block.size())) {
            erzeuge(i, block);
            neu->anhaengen(block);
        }
        neu->abschliessen();
        return neu;
    }();
    return *s;
}

double hoechsterSpeicherMB() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_maxrss) / 1024.0;
}

void BM_SessionExport10min(benchmark::State& state) {
    const auto format = Audioformate::alle[static_cast<size_t>(state.range(0))];
    auto& s = zehnMinuten();
    const auto ziel = Privatordner::prozess().pfad() / ("export." + std::string(Audioformate::endung(format)));
    for (auto _ : state) s.exportieren(ziel, format);
    state.SetLabel(std::string(Audioformate::rohwert(format)));
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(ziel)) / 1e6;
    state.counters["rssMB"] = hoechsterSpeicherMB();
    std::filesystem::remove(ziel);
    echtzeitFaktor(state, 600.0);
}
BENCHMARK(BM_SessionExport10min)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

std::filesystem::path fuenfMinuten(Audioformat format) {
    const auto ziel = Privatordner::prozess().pfad() / ("import." + std::string(Audioformate::endung(format)));
    auto schreiber = Audioformate::stueckSchreiber(format, kRate, ziel);
    std::vector<float> block(65536);
    const auto gesamt = static_cast<int64_t>(300 * kRate);
    for (int64_t i = 0; i < gesamt; i += static_cast<int64_t>(block.size())) {
        block.resize(static_cast<size_t>(std::min<int64_t>(65536, gesamt - i)));
        erzeuge(i, block);
        schreiber->schreibe(block);
    }
    schreiber->abschliessen();
    return ziel;
}

void BM_Import5min(benchmark::State& state) {
    const auto format = state.range(0) == 0 ? Audioformat::aac : Audioformat::flac;
    const auto datei = fuenfMinuten(format);
    for (auto _ : state) {
        auto inhalt = Audiodatei::lese(datei);
        benchmark::DoNotOptimize(inhalt.werte.data());
    }
    state.SetLabel(std::string(Audioformate::rohwert(format)));
    std::filesystem::remove(datei);
    echtzeitFaktor(state, 300.0);
}
BENCHMARK(BM_Import5min)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
