// The after-recording pipeline on a 60 s loop, as the tick runs it on the
// main thread: its cost against the loop's length, and the longest single
// hold of the engine lock while it runs. The loop is copied and rewritten
// in pieces, so that hold should match the longest hold of a plain copy in
// pieces (`stueckSperreUs`, measured in the same run), not one loop.

#include <QThreadPool>

#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <string>
#include <vector>

#include "AnwendungsHilfen.h"
#include "BenchHilfen.h"
#include "Normalisierung.h"
#include "OfflineTreiber.h"

namespace {

constexpr double kRate = 48000.0;
constexpr double kSekunden = 60.0;

// 120 beats at 120 BPM, 8 ms late, peak at half the target: tempo,
// alignment and normalisation all have work to do.
std::vector<float> trommel() {
    const auto n = static_cast<int64_t>(kSekunden * kRate);
    std::vector<float> w(static_cast<size_t>(n), 0.0f);
    for (int64_t k = 0; k < 120; ++k) {
        float a = Normalisierung::ziel / 2;
        for (int64_t j = k * 24000 + 384; j < k * 24000 + 384 + 24 && j < n; ++j, a *= 0.6f) w[static_cast<size_t>(j)] = a;
    }
    return w;
}

// CPU time of this thread: on a shared machine the wall time also counts
// the time other processes held the core.
double fadenSekunden() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Autoslice drops a diagnostic copy of the loop in the audio log's folder:
// here a private one, unless the log's place was fixed before.
void protokollPrivat() {
    static std::string ordner;
    if (!ordner.empty() || std::getenv("VINDORA_PROTOKOLL")) return;
    char vorlage[] = "/tmp/vindora-bench-XXXXXX";
    if (const char* o = mkdtemp(vorlage)) {
        ordner = o;
        setenv("VINDORA_PROTOKOLL", (ordner + "/ton.log").c_str(), 1);
        std::atexit([] { std::filesystem::remove_all(ordner); });
    }
}

void BM_NachAufnahme60s(benchmark::State& state) {
    anwendung();
    protokollPrivat();
    const bool autoslice = state.range(0) != 0;
    auto treiber = std::make_unique<OfflineTreiber>();
    AppModell::Umfeld u = stillesUmfeld();
    double zeit = 100.0;
    u.uhr = [&zeit] { return zeit; };
    AppModell m(std::move(treiber), u);
    m.tonmaschine().starten();
    m.quantisierenSetzen(false);  // the recording starts at once
    m.normalisierenSetzen(0, true);
    m.autosliceSetzen(0, autoslice);
    const std::vector<float> schleife = trommel();

    std::vector<double> sperren;  // the longest hold of each run, ns
    std::vector<double> stuecke;  // the same for a plain copy of the loop in pieces, for scale
    double summe = 0.0;
    double cpu = 0.0;
    int64_t sperrungen = 0;
    for (auto _ : state) {
        // A fresh first loop each time, with the tempo only a preset.
        m.tonmaschine().loeschen(0);
        m.tick();
        m.bpmSetzen(120.0, "Start");  // 60 s is too long a bar for the analysis: the length decides
        m.tonmaschine().aufnahmeSimulieren(0, schleife);
        m.tonmaschine().laengsteSperre();  // the simulated recording's own hold does not count
        const int64_t vorher = m.tonmaschine().sperrungen();
        const auto a = std::chrono::steady_clock::now();
        const double c = fadenSekunden();
        m.tick();  // finds the finished recording and runs the pipeline
        cpu += fadenSekunden() - c;
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
        state.SetIterationTime(s);
        summe += s;
        sperrungen += m.tonmaschine().sperrungen() - vorher;
        sperren.push_back(static_cast<double>(m.tonmaschine().laengsteSperre().count()));
        if (m.bpm() != 120.0) state.SkipWithError("pipeline did not take the loop's tempo");
        benchmark::DoNotOptimize(m.tonmaschine().abtastwerte(0).werte.data());
        stuecke.push_back(static_cast<double>(m.tonmaschine().laengsteSperre().count()));
    }
    QThreadPool::globalInstance()->waitForDone();  // the diagnostic copies
    const double n = static_cast<double>(state.iterations());
    echtzeitFaktor(state, kSekunden);
    state.counters["ms"] = 1000.0 * summe / n;
    state.counters["cpuMs"] = 1000.0 * cpu / n;
    // The median run, and the worst (on a busy machine a hold can be
    // stretched by the scheduler taking the core away).
    std::sort(sperren.begin(), sperren.end());
    std::sort(stuecke.begin(), stuecke.end());
    if (!sperren.empty()) {
        state.counters["laengsteSperreUs"] = sperren[sperren.size() / 2] / 1000.0;
        state.counters["laengsteSperreMaxUs"] = sperren.back() / 1000.0;
        state.counters["stueckSperreUs"] = stuecke[stuecke.size() / 2] / 1000.0;
    }
    state.counters["sperrungen"] = static_cast<double>(sperrungen) / n;
}
BENCHMARK(BM_NachAufnahme60s)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
