// The settings window: opening it (budget 150 ms) and one value of a slider
// drag with its change hook (budget 1 ms). The counter "budgetanteil" is the
// measured time over the budget, so it stays comparable on a busy machine.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSlider>

#include "AnwendungsHilfen.h"
#include "EinstellungenAnsicht.h"

namespace {

void BM_EinstellungsfensterOeffnen(benchmark::State& state) {
    auto m = offlineModell();
    double summe = 0.0;
    for (auto _ : state) {
        QElapsedTimer uhr;
        uhr.start();
        EinstellungenAnsicht ansicht(*m);
        ansicht.show();
        QCoreApplication::processEvents();
        summe += static_cast<double>(uhr.nsecsElapsed()) / 1e6;
    }
    state.counters["budgetanteil"] = summe / static_cast<double>(state.iterations()) / 150.0;
}
BENCHMARK(BM_EinstellungsfensterOeffnen)->Iterations(5)->Unit(benchmark::kMillisecond);

// Each value of the drag is stored, runs its hook (the engine settings)
// once and refreshes the captions.
void BM_ReglerZiehen(benchmark::State& state) {
    auto m = offlineModell();
    EinstellungenAnsicht ansicht(*m);
    ansicht.show();
    QCoreApplication::processEvents();
    auto* regler = ansicht.findChild<QSlider*>(QStringLiteral("anlaufZeit"));
    int wert = 0;
    double summe = 0.0;
    for (auto _ : state) {
        wert = wert < regler->maximum() ? wert + 1 : 0;
        QElapsedTimer uhr;
        uhr.start();
        regler->setValue(wert);
        summe += static_cast<double>(uhr.nsecsElapsed()) / 1e6;
    }
    state.counters["budgetanteil"] = summe / static_cast<double>(state.iterations()) / 1.0;
}
BENCHMARK(BM_ReglerZiehen)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The form's own share of one value: every control and caption read again.
void BM_FormAuffrischen(benchmark::State& state) {
    auto m = offlineModell();
    EinstellungenAnsicht ansicht(*m);
    ansicht.show();
    QCoreApplication::processEvents();
    for (auto _ : state) ansicht.auffrischen();
}
BENCHMARK(BM_FormAuffrischen)->Unit(benchmark::kMicrosecond);

}  // namespace
