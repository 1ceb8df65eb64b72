// Picture effects against their own frame budgets at the working size
// 384 x 288 (run with LP_NUM_THREADS=2 on llvmpipe): "Sand-Zerfall" (15 ms),
// the plain stage of "VHS Kopierkassette" (10 ms) and the fluid family
// (40 ms). Per frame over 60 frames after 10 warm-up frames: the moving
// pattern, or for the fluid family the drawn figure once its scene is
// analysed, the clock stepped 0.1 s a frame so that the frames sweep the
// first 7 s of the melt (as the transformation benchmark). "med/Budget" and
// "p95/Budget" are the median and p95 frame against the budget, "zuBlur"
// the median against Blur's median measured in the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "Effektbench.h"
#include "Effektmessung.h"
#include "NativBlur.h"
#include "NativSandZerfall.h"
#include "NativVHSKopierkassette.h"
#include "NativVerwandlungen.h"
#include "Verwandlungsspiel.h"

namespace {

Videoeffekte* effektbudgetMaschine() {
    static std::unique_ptr<Videoeffekte> v = []() -> std::unique_ptr<Videoeffekte> {
        Effektliste l;
        effektAnmelden<NativBlur>(l);
        effektAnmelden<NativSandZerfall>(l);
        effektAnmelden<NativVHSKopierkassette>(l);
        try {
            auto e = std::make_unique<Videoeffekte>(l);
            e->vorbereiten();
            return e;
        } catch (const GPUFehler&) {
            return nullptr;
        }
    }();
    return v.get();
}

void effektbudget(benchmark::State& state, const std::string& name, double budget) {
    Videoeffekte* v = effektbudgetMaschine();
    if (!v) {
        state.SkipWithError("no GPU device");
        return;
    }
    effektmessung::stufeWaehlen(*v, name, false);
    effektmessung::Zahlen z, blur;
    for (auto _ : state) {
        blur = effektmessung::messen(*v, "Blur", 384, 288, 10, 60);
        z = effektmessung::messen(*v, name, 384, 288, 10, 60);
    }
    if (z.fehlgeschlagen || blur.fehlgeschlagen) {
        state.SkipWithError("the effect gave no picture");
        return;
    }
    effektmessung::budgetZahlen(state, z, blur, budget);
}

// One engine per row: the family's kernels compile only for its rows.
void fluidbudget(benchmark::State& state, const std::string& name) {
    verwandlungsspiel::budgetLauf(state, name, 384, 288, 0.040);
}

const bool effektbudgetAngemeldet = [] {
    for (const auto& [name, budget] : {std::pair{"Sand-Zerfall", 0.015}, std::pair{"VHS Kopierkassette", 0.010}})
        benchmark::RegisterBenchmark(
            ("Effektbudget/" + std::string(name) + "/384x288").c_str(),
            [name = std::string(name), budget = budget](benchmark::State& s) { effektbudget(s, name, budget); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    for (const std::string name : {"Flüssigmetall-Schmelze II", "Flüssiggold", "Flüssigglas", "Lava-Schmelze",
                                   "Honig-Schmelze", "Aus der Pfütze", "Formwandler"})
        benchmark::RegisterBenchmark(("Effektbudget/" + name + "/384x288").c_str(),
                                     [name](benchmark::State& s) { fluidbudget(s, name); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
