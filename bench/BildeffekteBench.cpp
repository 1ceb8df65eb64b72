// Every registered picture effect at the working size 384 x 288 and at
// 640 x 480 on llvmpipe (or the GPU there is): median and p95 per frame,
// split into upload, GPU work and read-back, over 60 frames after 10
// warm-up frames; and the one-time compilation of all kernels. The ratio
// "p95/Budget" is the p95 frame against 1 s, the most a frame may take on a
// 2-core machine without a GPU (a gap over 1 s restarts a chain). An effect
// with a realistic stage (option "stufe" = "Echt") is measured a second time
// with it, as "Bildeffekt/<name>/Echt/<size>".

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <tuple>

#include "Effektfamilien.h"
#include "Effektmessung.h"
#include "Effekttabelle.h"

namespace {

// One effect object for the whole run (one GL context, compiled once).
Videoeffekte* effekte() {
    static std::unique_ptr<Videoeffekte> v = []() -> std::unique_ptr<Videoeffekte> {
        try {
            auto e = std::make_unique<Videoeffekte>(alleEffekte());
            e->vorbereiten();
            return e;
        } catch (const GPUFehler&) {
            return nullptr;
        }
    }();
    return v.get();
}

void uebersetzen(benchmark::State& state) {
    Videoeffekte* v = effekte();
    if (!v) {
        state.SkipWithError("no GPU device");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(v);
    state.counters["Sekunden"] = v->nativ().uebersetzDauer();
    state.counters["Effekte"] = static_cast<double>(v->liste().size());
}

void effekt(benchmark::State& state, std::string name, int w, int h, bool echt) {
    Videoeffekte* v = effekte();
    if (!v) {
        state.SkipWithError("no GPU device");
        return;
    }
    effektmessung::Zahlen z;
    effektmessung::stufeWaehlen(*v, name, echt);
    for (auto _ : state) z = effektmessung::messen(*v, name, w, h, 10, 60);
    effektmessung::stufeWaehlen(*v, name, false);
    if (z.fehlgeschlagen) {
        state.SkipWithError("the effect gave no picture");
        return;
    }
    using effektmessung::quantil;
    const auto ms = [](double s) { return s * 1000.0; };
    state.counters["Hoch_med_ms"] = ms(quantil(z.hochladen, 0.5));
    state.counters["Hoch_p95_ms"] = ms(quantil(z.hochladen, 0.95));
    state.counters["GPU_med_ms"] = ms(quantil(z.rechnen, 0.5));
    state.counters["GPU_p95_ms"] = ms(quantil(z.rechnen, 0.95));
    state.counters["Lesen_med_ms"] = ms(quantil(z.auslesen, 0.5));
    state.counters["Lesen_p95_ms"] = ms(quantil(z.auslesen, 0.95));
    state.counters["Bild_med_ms"] = ms(quantil(z.gesamt, 0.5));
    state.counters["Bild_p95_ms"] = ms(quantil(z.gesamt, 0.95));
    state.counters["p95/Budget"] = quantil(z.gesamt, 0.95) / 1.0;
}

// The names come from the factories alone (effect constructors touch no
// GL), so the benchmarks exist before any context does.
const bool angemeldet = [] {
    benchmark::RegisterBenchmark("Bildeffekte/Uebersetzen", uebersetzen)->Iterations(1);
    std::vector<std::tuple<int, std::string, bool>> namen;
    for (const Effektfabrik& f : alleEffekte()) {
        const auto e = f();
        const std::string n = e->name();
        if (!Videoeffekte::weggelassen().count(n))
            namen.emplace_back(effekttabellenPlatz(n), n, effektmessung::hatEchtStufe(e->optionen()));
    }
    std::sort(namen.begin(), namen.end());
    for (const auto& [platz, n, stufe] : namen)
        for (const bool echt : {false, true}) {
            if (echt && !stufe) continue;
            for (const auto& [w, h] : {std::pair{384, 288}, std::pair{640, 480}})
                benchmark::RegisterBenchmark(
                    ("Bildeffekt/" + n + (echt ? "/Echt/" : "/") + std::to_string(w) + "x" + std::to_string(h)).c_str(),
                    [n = n, w = w, h = h, echt = echt](benchmark::State& s) { effekt(s, n, w, h, echt); })
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
        }
    return true;
}();

}  // namespace
