// The fluid simulation alone: one run of 1/30 s (one frame's worth) of a
// standing figure at the working size of a 384 x 288 picture (85 x 64
// cells), measured from the start of the melt over the first 2 s; reported
// per dispatch with its active sub-steps, against the 40 ms frame budget.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "Effektbench.h"
#include "Effektmessung.h"
#include "EffektSchritt.h"
#include "Figurszene.h"
#include "NativFluidVerwandlung.h"
#include "NativVerwandlungen.h"
#include "VwSimStart.h"
#include "VwfSimulation.h"

namespace {

constexpr double kBudget = 0.040;

// Mask with 1 in each cell the figure covers and 0 elsewhere; the simulation start is built from
// it.
VwFeld figur(int w, int h) {
    VwFeld m(w, h, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) m.at(x, y) = figurszene::inFigur(x, y, w, h) ? 1.0f : 0.0f;
    return m;
}

// Each iteration builds a new simulation, makes one untimed run at clock 1.7, then times 60 runs
// that advance the clock to 3.7. Encoding, reading the head and finishing the command buffer all
// fall inside a sample.
void simulation(benchmark::State& state, int w, int h) {
    Effektliste l;
    for (const Effektfabrik& f : NativVerwandlungen::effekte()) l.push_back(f);
    const std::unique_ptr<Videoeffekte> v = effektmessung::maschine(state, l);
    if (!v) return;
    GPU& gpu = v->gpu();
    gpu.aktivieren();
    // The counters come from the simulation's own state and not from these textures, so they stay
    // 4 x 4 for both picture sizes.
    Textur ein = gpu.zielTextur(4, 4), ziel = gpu.zielTextur(4, 4);
    (void)v->nativ().computePipeline("vwf_sim");
    const auto [b, hh] = VwVerwandlung::arbeitsGroesse(w, h);
    // With hh = 64 the integer divisions give max(1.0, 3.0) = 3, then 64 - 6 = 58 and 58 - 8 = 50.
    const VwSimStart start(figur(b, hh), std::max(hh / 64.0, 3.0), hh - hh / 10, hh - hh / 10 - hh / 8, 7);
    const VwStoff stoff = NativFluidVerwandlung::stoffVon(NativFluidVerwandlung::Art::metallII);
    for (auto _ : state) {
        VwfSimulation sim(start, stoff);
        {
            Befehlspuffer cb;
            EffektSchritt s(cb, gpu, ein, ziel, EffektUniforms{}, v->nativ(), nullptr);
            sim.kodieren(s, 1.7)->kopfLesen();
        }
        std::vector<double> zeiten;
        // Both baselines are read after the untimed run, which keeps its steps out of the averages
        // below.
        int schritte = sim.zustandLesen().schritt;
        const int cg0 = sim.zustandLesen().r1;
        for (int k = 1; k <= 60; ++k) {
            const auto t0 = std::chrono::steady_clock::now();
            Befehlspuffer cb;
            EffektSchritt s(cb, gpu, ein, ziel, EffektUniforms{}, v->nativ(), nullptr);
            auto e = sim.kodieren(s, 1.7 + k / 30.0);
            e->kopfLesen();
            cb.abschliessen();
            zeiten.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        const int aktiv = sim.zustandLesen().schritt - schritte;
        using effektmessung::quantil;
        state.counters["Lauf_med_ms"] = quantil(zeiten, 0.5) * 1000.0;
        // Of 60 samples the nearest rank is 57, so this is the fourth slowest run.
        state.counters["Lauf_p95_ms"] = quantil(zeiten, 0.95) * 1000.0;
        state.counters["Schritte_je_Lauf"] = aktiv / 60.0;
        // The divisor is at least 1, so the result stays finite when no sub-step was active.
        state.counters["CG_je_Schritt"] = (sim.zustandLesen().r1 - cg0) / std::max(1.0, double(aktiv));
        state.counters["Zellen"] = start.gw * start.gh;
        state.counters["Teilchen"] = sim.n;
        state.counters["p95/Budget"] = quantil(zeiten, 0.95) / kBudget;
    }
}

// Initialising this constant registers both sizes before main; the lambda copies w and h because
// it runs after the loop has ended.
const bool angemeldet = [] {
    for (const auto& [w, h] : {std::pair{384, 288}, std::pair{640, 480}})
        benchmark::RegisterBenchmark(("Verwandlung/FluidSimulation/" + std::to_string(w) + "x" + std::to_string(h)).c_str(),
                                     [w = w, h = h](benchmark::State& s) { simulation(s, w, h); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
