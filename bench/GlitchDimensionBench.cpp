// Glitch-Dimension per dimension, beside "Blur" measured in the same run: per
// frame at 384 x 288 and 640 x 480 on the moving synthetic pattern, 10
// warm-up and 60 measured frames with the effects clock stepped 1/30 s a
// frame (so the stability drifts and reality breaks happen as they would).
// The dimension is held fixed for the run. "med/Budget" and "p95/Budget" are
// the median and p95 frame against the 15 ms budget; "zuBlur" the median
// against Blur's median.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "Effektbench.h"
#include "Effektmessung.h"
#include "NativBlur.h"
#include "NativGlitchDimension.h"
#include "Zeit.h"

namespace {

constexpr double kBudget = 0.015;

void dimension(benchmark::State& state, int dim, int w, int h) {
    Effektliste l;
    effektAnmelden<NativBlur>(l);
    effektAnmelden<NativGlitchDimension>(l);
    const std::unique_ptr<Videoeffekte> v = effektmessung::maschine(state, l);
    if (!v) return;
    v->vorbereiten();
    auto* e = dynamic_cast<NativGlitchDimension*>(v->nativ().effekt("Glitch-Dimension"));
    if (!e) {
        state.SkipWithError("no Glitch-Dimension");
        return;
    }
    for (auto _ : state) {
        const effektmessung::Zahlen blur = effektmessung::messen(*v, "Blur", w, h, 10, 60);
        Zeit::Ersatz uhr(1000.0);
        e->dimension = dim;
        e->wechselZeit = 1e12;  // no switch while measuring
        effektmessung::Zahlen z;
        v->genauMessen(true);
        for (int i = 0; i < 70; ++i) {
            if (!v->anwenden(effektmessung::muster(w, h, i), "Glitch-Dimension", 1.0f, i / 30.0, {})) {
                state.SkipWithError("the effect gave no picture");
                return;
            }
            uhr.weiter(1.0 / 30.0);
            if (i < 10) continue;
            const auto& m = v->letzteMessung();
            z.gesamt.push_back(m.hochladen + m.rechnen + m.auslesen);
            z.rechnen.push_back(m.rechnen);
        }
        effektmessung::budgetZahlen(state, z, blur, kBudget);
    }
}

const bool angemeldet = [] {
    for (int d = 0; d < 5; ++d)
        for (const auto& [w, h] : {std::pair{384, 288}, std::pair{640, 480}})
            benchmark::RegisterBenchmark(
                ("GlitchDimension/" + std::to_string(d) + "/" + std::to_string(w) + "x" + std::to_string(h)).c_str(),
                [d = d, w = w, h = h](benchmark::State& s) { dimension(s, d, w, h); })
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
