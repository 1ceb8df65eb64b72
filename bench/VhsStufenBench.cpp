// The realistic tape stages ("stufe" = "Echt") of the VHS effects at the
// working size 384 x 288: median and p95 per frame over 60 frames after 10
// warm-up frames. "Median/Budget" is the median against 15 ms, the most a
// stage may take on two llvmpipe threads; "Median/Original" is the median
// against the same effect's "Original" stage, measured in the same run.

#include <benchmark/benchmark.h>

#include <memory>

#include "Effektmessung.h"
#include "NativVHSBandsalat.h"
#include "NativVHSCamcorder.h"
#include "NativVHSFarbbluten.h"
#include "NativVHSKopierkassette.h"
#include "NativVHSPause.h"
#include "NativVHSSchwacherSender.h"
#include "NativVHSTrackingRiss.h"
#include "NativVHSUeberspielt.h"
#include "NativVHSVerschimmelt.h"
#include "NativVHSVorspulen.h"

namespace {

constexpr double kBudget = 0.015;  // seconds, median at 384 x 288 on two threads

template <class E>
Effektfabrik fabrik() {
    return [] {
        auto e = std::make_unique<E>();
        e->option("saat", "1234");
        return e;
    };
}

const Effektliste& vhsEffekte() {
    static const Effektliste l{
        fabrik<NativVHSTrackingRiss>(),    fabrik<NativVHSFarbbluten>(),   fabrik<NativVHSKopierkassette>(),
        fabrik<NativVHSPause>(),           fabrik<NativVHSSchwacherSender>(), fabrik<NativVHSBandsalat>(),
        fabrik<NativVHSVorspulen>(),       fabrik<NativVHSUeberspielt>(),  fabrik<NativVHSCamcorder>(),
        fabrik<NativVHSVerschimmelt>(),
    };
    return l;
}

Videoeffekte* effekte() {
    static std::unique_ptr<Videoeffekte> v = []() -> std::unique_ptr<Videoeffekte> {
        try {
            auto e = std::make_unique<Videoeffekte>(vhsEffekte());
            e->vorbereiten();
            return e;
        } catch (const GPUFehler&) {
            return nullptr;
        }
    }();
    return v.get();
}

void stufe(benchmark::State& state, const std::string& name) {
    Videoeffekte* v = effekte();
    if (!v) {
        state.SkipWithError("no GPU device");
        return;
    }
    effektmessung::Zahlen z, original;
    for (auto _ : state) {
        effektmessung::stufeWaehlen(*v, name, true);
        z = effektmessung::messen(*v, name, 384, 288, 10, 60);
        effektmessung::stufeWaehlen(*v, name, false);
        original = effektmessung::messen(*v, name, 384, 288, 10, 60);
    }
    if (z.fehlgeschlagen || original.fehlgeschlagen) {
        state.SkipWithError("the effect gave no picture");
        return;
    }
    using effektmessung::quantil;
    state.counters["Bild_med_ms"] = quantil(z.gesamt, 0.5) * 1000.0;
    state.counters["Bild_p95_ms"] = quantil(z.gesamt, 0.95) * 1000.0;
    state.counters["Original_med_ms"] = quantil(original.gesamt, 0.5) * 1000.0;
    state.counters["Original_p95_ms"] = quantil(original.gesamt, 0.95) * 1000.0;
    state.counters["Median/Budget"] = quantil(z.gesamt, 0.5) / kBudget;
    state.counters["Median/Original"] = quantil(z.gesamt, 0.5) / quantil(original.gesamt, 0.5);
}

const bool angemeldet = [] {
    for (const Effektfabrik& f : vhsEffekte()) {
        const std::string n = f()->name();
        benchmark::RegisterBenchmark(("VhsStufe/" + n + "/384x288").c_str(), [n](benchmark::State& s) { stufe(s, n); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
