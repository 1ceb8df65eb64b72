// The after-recording pipeline on a 60 s loop, as the tick runs it on the
// main thread: its cost against the loop's length, and the longest single
// hold of the engine lock while it runs (the loop is copied and rewritten
// in pieces, so that hold is about one piece, not one loop).

#include <QCoreApplication>

#include <chrono>
#include <cmath>
#include <vector>

#include "AppModell.h"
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

void anwendung() {
    static int argc = 1;
    static char name[] = "vindora_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);  // lives for the process
}

void BM_NachAufnahme60s(benchmark::State& state) {
    anwendung();
    const bool autoslice = state.range(0) != 0;
    auto treiber = std::make_unique<OfflineTreiber>();
    AppModell::Umfeld u;
    u.protokoll = [](std::string_view) {};
    u.umgebung = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
    u.umgebungsNamen = [] { return std::vector<std::string>{}; };
    u.geraete = [] { return std::vector<Audiogeraet>{}; };
    u.geraeteBeobachten = [](std::function<void()>) {};
    u.taktStarten = false;
    u.monitoreInstallieren = false;
    double zeit = 100.0;
    u.uhr = [&zeit] { return zeit; };
    AppModell m(std::move(treiber), u);
    m.tonmaschine().starten();
    m.quantisierenSetzen(false);  // the recording starts at once
    m.normalisierenSetzen(0, true);
    m.autosliceSetzen(0, autoslice);
    const std::vector<float> schleife = trommel();

    double laengsteSperre = 0.0;
    double summe = 0.0;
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
        m.tick();  // finds the finished recording and runs the pipeline
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
        state.SetIterationTime(s);
        summe += s;
        sperrungen += m.tonmaschine().sperrungen() - vorher;
        laengsteSperre = std::max(laengsteSperre, static_cast<double>(m.tonmaschine().laengsteSperre().count()));
        if (m.bpm() != 120.0) state.SkipWithError("pipeline did not take the loop's tempo");
    }
    const double n = static_cast<double>(state.iterations());
    echtzeitFaktor(state, kSekunden);
    state.counters["ms"] = 1000.0 * summe / n;
    state.counters["laengsteSperreUs"] = laengsteSperre / 1000.0;
    state.counters["sperrungen"] = static_cast<double>(sperrungen) / n;
}
BENCHMARK(BM_NachAufnahme60s)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// For scale: one piece of the loop copied under the lock, the hold the
// pipeline should stay near.
void BM_StueckKopieren(benchmark::State& state) {
    std::vector<float> quelle(Tonmaschine::stueck, 0.25f);
    std::vector<float> ziel(Tonmaschine::stueck);
    for (auto _ : state) {
        std::copy(quelle.begin(), quelle.end(), ziel.begin());
        benchmark::DoNotOptimize(ziel.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StueckKopieren)->Unit(benchmark::kMicrosecond);

}  // namespace
