// The record crate's costs: one frame of a spinning crate record, reading
// the whole crate, and putting a long record on a turntable at once. Each
// reports "budget": its time as a share of the most it may take (below 1
// keeps the budget), measured in the same run.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>

#include "AnwendungsHilfen.h"
#include "DrehendePlatte.h"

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

}  // namespace
