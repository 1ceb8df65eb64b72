// The transformations while they play, beside "Blur" measured in the same
// run: per frame at 384 x 288 and 640 x 480 (working size 512 x 384), 10
// warm-up and 60 measured frames with the clock stepped 0.1 s a frame, so
// the measured frames sweep the first 7 s of the transformation (the melt,
// the flying ash; the shape-shifter's chrome, countdown, and the start of
// its loop once the second pose is analysed). The person analysis is a fixed mask of a drawn figure and
// runs on the family's queues; the scene preparation (the CPU work of the
// analysis queue, and the shape-shifter's second pose) is measured apart. "p95/Budget" is the p95 frame against
// the 25 ms budget; "zuBlur" the median against Blur's median.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "EffektSchritt.h"
#include "Effektbench.h"
#include "Effektmessung.h"
#include "EisVorbereitung.h"
#include "Figurszene.h"
#include "NativBlur.h"
#include "NativFluessigmetall.h"
#include "NativVerwandlungen.h"
#include "NativZerfallZuAsche.h"
#include "Verwandlungsspiel.h"
#include "VwFormwandlerZustand.h"
#include "VwVerwandlung.h"
#include "Zeit.h"

namespace {

constexpr double kBudget = 0.025;

using figurszene::szene;
using verwandlungsspiel::dienste;
using verwandlungsspiel::figurMaske;

using verwandlungsspiel::liste;

void spielen(benchmark::State& state, const std::string& name, int w, int h) {
    verwandlungsspiel::budgetLauf(state, name, w, h, kBudget);
}

// The CPU preparation of one scene on the analysis queue (apart from the frames).
void vorbereitung(benchmark::State& state, int art, int w, int h) {
    const auto [b, hh] = VwVerwandlung::arbeitsGroesse(w, h);
    const BGRABild bild = szene(b, hh, 0);
    std::vector<uint8_t> rgb;
    for (int y = 0; y < hh; ++y)
        for (int x = 0; x < b; ++x) rgb.insert(rgb.end(), {bild.pixel(x, y)[2], bild.pixel(x, y)[1], bild.pixel(x, y)[0]});
    VwVision::Portrait p;
    p.maske = figurMaske(b, hh);
    const auto ergebnis = VwVision::Ergebnis::person(p);
    NativFluessigmetall metall;
    NativZerfallZuAsche asche;
    metall.diensteSetzen(dienste());
    asche.diensteSetzen(dienste());
    std::vector<double> eis, form;
    for (auto _ : state) {
        if (art == 0) {
            benchmark::DoNotOptimize(metall.vorbereiten(rgb, b, hh, ergebnis));
        } else if (art == 1) {
            auto v = asche.vorbereiten(rgb, b, hh, ergebnis);
            benchmark::DoNotOptimize(asche.zusatzVorbereiten(*v));
        } else if (art == 3) {
            // The shape-shifter's second pose: masks, relief and the point matching.
            auto v = asche.vorbereiten(rgb, b, hh, ergebnis);
            const VwDienste::Portrait portrait = [&](const std::vector<uint8_t>&, int, int, bool) { return ergebnis; };
            const auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(VwFormwandlerZustand::analysieren(rgb, b, hh, v->fest, v->rahmen, portrait));
            form.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        } else {
            // The scene preparation of the base, then the ice's own half.
            auto v = asche.vorbereiten(rgb, b, hh, ergebnis);
            const auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(EisVorbereitung::planen(*v));
            eis.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    if (!eis.empty()) {
        std::sort(eis.begin(), eis.end());
        state.counters["Eis_med_ms"] = eis[eis.size() / 2] * 1000.0;
        state.counters["Eis/Budget"] = eis[eis.size() / 2] / 0.3;
    }
    if (!form.empty()) {
        // Off the render thread; against one 16 s loop of the effect it feeds.
        std::sort(form.begin(), form.end());
        state.counters["Pose_med_ms"] = form[form.size() / 2] * 1000.0;
    }
}

const bool angemeldet = [] {
    for (const std::string n : {"Flüssigmetall-Schmelze", "Zerfall zu Asche", "Flüssigmetall-Schmelze II", "Flüssiggold",
                                "Flüssigglas", "Lava-Schmelze", "Honig-Schmelze", "Aus der Pfütze", "Eis & Zerspringen",
                                "Formwandler"})
        for (const auto& [w, h] : {std::pair{384, 288}, std::pair{640, 480}})
            benchmark::RegisterBenchmark(("Verwandlung/" + n + "/" + std::to_string(w) + "x" + std::to_string(h)).c_str(),
                                         [n = n, w = w, h = h](benchmark::State& s) { spielen(s, n, w, h); })
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
    for (const auto& [art, n] :
         {std::pair{0, "Flüssigmetall-Schmelze"}, std::pair{1, "Zerfall zu Asche"}, std::pair{2, "Eis & Zerspringen"},
          std::pair{3, "Formwandler zweite Pose"}})
        for (const auto& [w, h] : {std::pair{384, 288}, std::pair{640, 480}})
            benchmark::RegisterBenchmark(("Verwandlung/Vorbereitung/" + std::string(n) + "/" + std::to_string(w) + "x" +
                                          std::to_string(h))
                                             .c_str(),
                                         [art = art, w = w, h = h](benchmark::State& s) { vorbereitung(s, art, w, h); })
                ->Iterations(3)
                ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

namespace {

// The family's separable blur alone: two passes over a 384 x 288 float picture.
void gaussAllein(benchmark::State& state, float sigma) {
    std::unique_ptr<Videoeffekte> v = effektmessung::maschine(state, liste());
    if (!v) return;
    GPU& gpu = v->gpu();
    gpu.aktivieren();
    TexturBeschreibung d;
    d.format = Texturformat::rgba32f;
    d.breite = 384;
    d.hoehe = 288;
    Textur a = Textur::erzeugen(d), b = Textur::erzeugen(d), c = Textur::erzeugen(d);
    Textur ein = gpu.zielTextur(4, 4), ziel = gpu.zielTextur(4, 4);
    (void)v->nativ().computePipeline("vwa_gauss");
    for (auto _ : state) {
        Befehlspuffer cb;
        EffektSchritt s(cb, gpu, ein, ziel, EffektUniforms{}, v->nativ(), nullptr);
        VwGPU::vwGauss(s, "vwa", a, b, c, sigma);
        cb.abschliessen();
    }
}

const bool gaussAngemeldet = [] {
    for (float s : {0.85f, 3.0f})
        benchmark::RegisterBenchmark(("Verwandlung/Gauss/" + std::to_string(s)).c_str(),
                                     [s](benchmark::State& st) { gaussAllein(st, s); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
    return true;
}();

}  // namespace
