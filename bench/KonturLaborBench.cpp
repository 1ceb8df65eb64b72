// The contour laboratory's four modes at 384 x 288 and 640 x 480 (the effect
// benchmark's moving pattern, 10 warm-up and 60 measured frames), beside
// their shared analysis measured alone in the same run: the same passes up
// to the distance field (and the contrast map where the mode uses it), then
// the input passed through. "med/Budget" and "p95/Budget" are the mode's
// frame against the 60 ms budget; "Analyse/Bild" the analysis's share of
// the mode's median frame; "zuBlur" the mode's median against Blur's, measured
// in the same run (a shared machine slows both alike).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "EffektSchritt.h"
#include "Effektbench.h"
#include "Effektmessung.h"
#include "NativBlur.h"
#include "NativKonturLabor.h"

namespace {

constexpr double kBudget = 0.060;

// The mode's analysis alone, under a name of its own.
class NurAnalyse : public NativKonturLabor {
public:
    explicit NurAnalyse(Modus m) : NativKonturLabor(m) {}
    std::string name() const override { return "Analyse " + NativKonturLabor::name(); }
    void rendern(EffektSchritt& s) override {
        if (!vorbereiten(s)) {
            s.durchreichen();
            return;
        }
        analysieren(s, modus() != Modus::partikel);
        if (modus() == Modus::magnetfeld || modus() == Modus::wellen) kontrastRechnen(s);
        s.durchreichen();
    }
};

void messen(benchmark::State& state, NativKonturLabor::Modus modus, int w, int h) {
    Effektliste l;
    effektAnmelden<NativBlur>(l);
    l.push_back([modus] { return std::make_unique<NativKonturLabor>(modus); });
    l.push_back([modus] { return std::make_unique<NurAnalyse>(modus); });
    const std::unique_ptr<Videoeffekte> v = effektmessung::maschine(state, l);
    if (!v) return;
    v->vorbereiten();
    const std::string name = NativKonturLabor(modus).name();
    const std::string analyse = NurAnalyse(modus).name();
    for (auto _ : state) {
        const effektmessung::Zahlen blur = effektmessung::messen(*v, "Blur", w, h, 10, 60);
        const effektmessung::Zahlen bild = effektmessung::messen(*v, name, w, h, 10, 60);
        const effektmessung::Zahlen nur = effektmessung::messen(*v, analyse, w, h, 10, 60);
        if (blur.fehlgeschlagen || bild.fehlgeschlagen || nur.fehlgeschlagen) {
            state.SkipWithError("the effect gave no picture");
            return;
        }
        using effektmessung::quantil;
        const auto ms = [](double s) { return s * 1000.0; };
        const double med = quantil(bild.gesamt, 0.5);
        state.counters["Bild_med_ms"] = ms(med);
        state.counters["Bild_p95_ms"] = ms(quantil(bild.gesamt, 0.95));
        state.counters["Analyse_med_ms"] = ms(quantil(nur.gesamt, 0.5));
        state.counters["med/Budget"] = med / kBudget;
        state.counters["p95/Budget"] = quantil(bild.gesamt, 0.95) / kBudget;
        state.counters["Blur_med_ms"] = ms(quantil(blur.gesamt, 0.5));
        state.counters["zuBlur"] = med / std::max(1e-9, quantil(blur.gesamt, 0.5));
        state.counters["Analyse/Bild"] = quantil(nur.gesamt, 0.5) / std::max(1e-9, med);
    }
}

const bool angemeldet = [] {
    using M = NativKonturLabor::Modus;
    for (M m : {M::magnetfeld, M::wellen, M::skulptur, M::partikel})
        for (const auto& [w, h] : {std::pair{384, 288}, std::pair{640, 480}})
            benchmark::RegisterBenchmark(
                ("KonturLabor/" + NativKonturLabor(m).name() + "/" + std::to_string(w) + "x" + std::to_string(h))
                    .c_str(),
                [m = m, w = w, h = h](benchmark::State& s) { messen(s, m, w, h); })
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
