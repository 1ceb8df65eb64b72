// The realistic tape stages whose effects this build does not register yet,
// each run in a stand-in effect that only plays its stage, at the working
// size 384 x 288: median and p95 per frame over 60 frames after 10 warm-up
// frames. "Median/Budget" is the median against 15 ms, the most a stage may
// take on two llvmpipe threads; "Median/Riss" is the median against the
// tracking tear's stage (the bare playback with a line table), measured in
// the same run. The registered effects' stages run in the effect benchmark
// (Bildeffekt/<name>/Echt/...).

#include <benchmark/benchmark.h>

#include <memory>

#include "Effektmessung.h"
#include "NativVHS.h"
#include "NativVHSEchtBandsalat.h"
#include "NativVHSEchtCamcorder.h"
#include "NativVHSEchtPause.h"
#include "NativVHSEchtSchwacherSender.h"
#include "NativVHSEchtTrackingRiss.h"
#include "NativVHSEchtUeberspielt.h"
#include "NativVHSEchtVorspulen.h"

namespace {

constexpr double kBudget = 0.015;  // seconds, median at 384 x 288 on two threads

// An effect that is nothing but a realistic stage, switched on.
class Stufeneffekt : public EinfacherEffekt {
public:
    Stufeneffekt(std::string name, std::unique_ptr<NativVHSEchtBasis> stufe)
        : EinfacherEffekt(std::move(name), NativVHS::kKategorie), stufe_(std::move(stufe)) {
        stufe_->option("saat", "1234");
    }
    const Shadertext& shader() const override {
        static const Shadertext t = vhsShadertext({});
        return t;
    }
    void aktivieren() override { stufe_->aktivieren(); }
    void rendern(EffektSchritt& s) override { stufe_->rendern(s); }

private:
    std::unique_ptr<NativVHSEchtBasis> stufe_;
};

// Stand-in for the overdubbed tape's bicubic enlargement (made once per seed, not per frame).
std::vector<float> naechster(const std::vector<float>& r, int qw, int qh, int zw, int zh) {
    std::vector<float> aus(static_cast<size_t>(zw) * zh);
    for (int y = 0; y < zh; ++y)
        for (int x = 0; x < zw; ++x)
            aus[static_cast<size_t>(y) * zw + x] = r[static_cast<size_t>(y * qh / zh) * qw + x * qw / zw];
    return aus;
}

template <class Stufe, class... A>
Effektfabrik fabrik(std::string name, A... a) {
    return [name, a...] { return std::make_unique<Stufeneffekt>(name, std::make_unique<Stufe>(a...)); };
}

const Effektliste& stufen() {
    static const Effektliste l{
        fabrik<NativVHSEchtTrackingRiss>("Stufe Tracking-Riss"),
        fabrik<NativVHSEchtCamcorder>("Stufe Camcorder"),
        fabrik<NativVHSEchtUeberspielt>("Stufe Ueberspielt", NativVHSEchtUeberspielt::Vergroesserung(naechster)),
        fabrik<NativVHSEchtVorspulen>("Stufe Vorspulen"),
        fabrik<NativVHSEchtPause>("Stufe Pause"),
        fabrik<NativVHSEchtSchwacherSender>("Stufe Schwacher Sender"),
        fabrik<NativVHSEchtBandsalat>("Stufe Bandsalat"),
    };
    return l;
}

Videoeffekte* effekte() {
    static std::unique_ptr<Videoeffekte> v = []() -> std::unique_ptr<Videoeffekte> {
        try {
            auto e = std::make_unique<Videoeffekte>(stufen());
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
    effektmessung::Zahlen z, riss;
    for (auto _ : state) {
        z = effektmessung::messen(*v, name, 384, 288, 10, 60);
        riss = effektmessung::messen(*v, "Stufe Tracking-Riss", 384, 288, 10, 60);
    }
    if (z.fehlgeschlagen || riss.fehlgeschlagen) {
        state.SkipWithError("the stage gave no picture");
        return;
    }
    using effektmessung::quantil;
    state.counters["Bild_med_ms"] = quantil(z.gesamt, 0.5) * 1000.0;
    state.counters["Bild_p95_ms"] = quantil(z.gesamt, 0.95) * 1000.0;
    state.counters["Median/Budget"] = quantil(z.gesamt, 0.5) / kBudget;
    state.counters["Median/Riss"] = quantil(z.gesamt, 0.5) / quantil(riss.gesamt, 0.5);
}

const bool angemeldet = [] {
    for (const Effektfabrik& f : stufen()) {
        const std::string n = f()->name();
        benchmark::RegisterBenchmark(("VhsStufe/" + n + "/384x288").c_str(),
                                     [n](benchmark::State& s) { stufe(s, n); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
