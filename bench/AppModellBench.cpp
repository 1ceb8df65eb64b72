// The model's tick with five playing tracks on the offline engine: its cost
// against its period of 1/30 s. Each iteration renders 1/30 s of audio
// (untimed), then times one tick and the queued work it leaves for the
// event loop (the interface's level picture).

#include <chrono>
#include <vector>

#include "AnwendungsHilfen.h"
#include "BenchHilfen.h"
#include "OfflineTreiber.h"
#include "SpurHilfen.h"

namespace {

void BM_TickMitFuenfSpuren(benchmark::State& state) {
    anwendung();
    auto treiber = std::make_unique<OfflineTreiber>();
    OfflineTreiber& t = *treiber;
    AppModell::Umfeld u = stillesUmfeld();
    double zeit = 100.0;
    u.uhr = [&zeit] { return zeit; };
    AppModell m(std::move(treiber), u);
    // The engine alone, without the crate and the rest of the start-up.
    m.tonmaschine().starten();
    m.bpmSetzen(120.0, "Feld");
    for (int64_t i = 0; i < 5; ++i) m.tonmaschine().laden(i, SpurHilfen::rauschen(4 * 48000, static_cast<uint32_t>(i + 1)), false);
    m.tempoFaktor(1, 1.05);
    m.effektAnteil(2, 0.5f);
    m.tick();

    constexpr double periode = 1.0 / 30.0;
    double summe = 0.0;
    double laengste = 0.0;
    int64_t ueberEins = 0;
    for (auto _ : state) {
        t.ausgabe(1600);  // 1/30 s of audio at 48 kHz
        zeit += periode;
        const auto a = std::chrono::steady_clock::now();
        m.tick();
        QCoreApplication::processEvents();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
        state.SetIterationTime(s);
        summe += s;
        laengste = std::max(laengste, s);
        if (s > 0.001) ueberEins += 1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["anteilProzent"] = 100.0 * (summe / n) / periode;
    state.counters["laengsteMs"] = 1000.0 * laengste;
    state.counters["ueber1ms"] = static_cast<double>(ueberEins);
}
BENCHMARK(BM_TickMitFuenfSpuren)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
