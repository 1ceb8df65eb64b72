// The middle column's panels, painted offscreen the way the window's backing
// store paints them: one redraw of the fluorescent meter with a moving level
// (budget 0.3 ms, a 60 Hz frame's share) and of the light organ's three
// lamps as they flash (budget 0.5 ms).
// Counter "budget": the time per redraw as a share of the budget (below 1
// keeps it).

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <cmath>

#include "AnwendungsHilfen.h"
#include "Einstellungen.h"
#include "FluoreszenzPanel.h"
#include "LampenStand.h"
#include "Lichtorgel.h"

namespace {

void BM_Pegelanzeige(benchmark::State& state) {
    OfflineTreiber* treiber = nullptr;
    auto m = offlineModell(&treiber);
    m->einfuehrungSchliessen();
    FluoreszenzPanel panel(*m);
    panel.aktivEinSetzen(true);
    panel.resize(420, 74);
    panel.show();
    QCoreApplication::processEvents();
    int64_t i = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Both rows move and a peak is held in the over-range cells.
        const double t = static_cast<double>(++i) * 0.1;
        m->live().vu = {-12 + 12 * std::sin(t), -20 + 10 * std::cos(t), 4, 1};
        panel.takt();
        panel.anzeige()->repaint();
    }
    const double sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["budget"] = sekunden / static_cast<double>(state.iterations()) / 0.3e-3;
}
BENCHMARK(BM_Pegelanzeige)->Unit(benchmark::kMicrosecond);

void BM_Lichtorgel(benchmark::State& state) {
    anwendung();
    LampenStand stand;
    Lichtorgel orgel(stand);
    orgel.resize(460, 150);
    orgel.show();
    QCoreApplication::processEvents();
    int64_t i = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const double t = static_cast<double>(++i) * 0.3;
        const float hell[3] = {static_cast<float>(0.5 + 0.5 * std::sin(t)), static_cast<float>(0.5 + 0.5 * std::cos(t)),
                               static_cast<float>(0.5 + 0.5 * std::sin(2 * t))};
        stand.setzen(hell);
        orgel.repaint();
    }
    const double sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["budget"] = sekunden / static_cast<double>(state.iterations()) / 0.5e-3;
}
BENCHMARK(BM_Lichtorgel)->Unit(benchmark::kMicrosecond);

}  // namespace
