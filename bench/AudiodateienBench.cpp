// Export of a ten-minute session into every format (streamed from the raw
// file in blocks), import of a five-minute compressed file, and import of
// ten-minute files beside the FFmpeg command line.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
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

std::filesystem::path minutenDatei(Audioformat format, double sekunden, const std::string& name) {
    const auto ziel = Privatordner::prozess().pfad() / (name + "." + std::string(Audioformate::endung(format)));
    auto schreiber = Audioformate::stueckSchreiber(format, kRate, ziel);
    std::vector<float> block(65536);
    const auto gesamt = static_cast<int64_t>(sekunden * kRate);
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
    const auto datei = minutenDatei(format, 300.0, "import");
    for (auto _ : state) {
        auto inhalt = Audiodatei::lese(datei);
        benchmark::DoNotOptimize(inhalt.werte.data());
    }
    state.SetLabel(std::string(Audioformate::rohwert(format)));
    std::filesystem::remove(datei);
    echtzeitFaktor(state, 300.0);
}
BENCHMARK(BM_Import5min)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

double threadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Zeiten {
    double wand = -1.0;
    double cpu = -1.0;
};

// The FFmpeg command line decoding `datei` to raw 32-bit floats into
// /dev/null on one thread; its wall and CPU time in seconds, or -1 when it
// could not run.
Zeiten kommandozeileDekodieren(const std::filesystem::path& datei) {
    const std::string pfad = datei.string();
    std::vector<std::string> teile{"ffmpeg", "-nostdin", "-v", "quiet", "-threads", "1", "-i", pfad,
                                   "-f", "f32le", "-y", "/dev/null"};
    std::vector<char*> argv;
    for (auto& t : teile) argv.push_back(t.data());
    argv.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t kind = 0;
    if (posix_spawnp(&kind, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) return {};
    int status = 0;
    rusage r{};
    if (wait4(kind, &status, 0, &r) != kind || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    const auto sekunden = [](timeval t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
            sekunden(r.ru_utime) + sekunden(r.ru_stime)};
}

// Import of a ten-minute file against the FFmpeg command line decoding the
// same file (made at bench time) to raw samples, alternating in one run;
// "zeit_verhaeltnis" is the import's share of the command line's wall time,
// "cpu_verhaeltnis" of its CPU time (the budget is 1.1; fastest of each
// side, since a shared machine only adds). The import decodes on the
// calling thread, so that thread's CPU time is the import's.
void BM_Import10minGegenFFmpeg(benchmark::State& state) {
    const Audioformat format = std::array{Audioformat::flac, Audioformat::alac, Audioformat::aac}[
        static_cast<size_t>(state.range(0))];
    const auto datei = minutenDatei(format, 600.0, "zehn");
    Zeiten import{1e9, 1e9}, kommandozeile{1e9, 1e9};
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = threadCpu();
        auto inhalt = Audiodatei::lese(datei);
        benchmark::DoNotOptimize(inhalt.werte.data());
        inhalt = {};
        import.cpu = std::min(import.cpu, threadCpu() - c0);
        import.wand = std::min(import.wand, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        const Zeiten k = kommandozeileDekodieren(datei);
        if (k.wand < 0) {
            state.SkipWithError("ffmpeg nicht ausfuehrbar");
            break;
        }
        kommandozeile.wand = std::min(kommandozeile.wand, k.wand);
        kommandozeile.cpu = std::min(kommandozeile.cpu, k.cpu);
    }
    state.SetLabel(std::string(Audioformate::rohwert(format)));
    state.counters["import_s"] = import.wand;
    state.counters["ffmpeg_s"] = kommandozeile.wand;
    state.counters["zeit_verhaeltnis"] = import.wand / kommandozeile.wand;
    state.counters["import_cpu_s"] = import.cpu;
    state.counters["ffmpeg_cpu_s"] = kommandozeile.cpu;
    state.counters["cpu_verhaeltnis"] = import.cpu / kommandozeile.cpu;
    std::filesystem::remove(datei);
}
BENCHMARK(BM_Import10minGegenFFmpeg)->DenseRange(0, 2)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
