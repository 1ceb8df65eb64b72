// Vision: one face detection with landmarks on a 384 × 288 working image
// (budget 20 ms on 2 threads) and one tracker step (budget 2 ms). Each case
// reports its time as a share of its budget ("Budgetanteil", 1 = at the budget).
#include <benchmark/benchmark.h>

#include <chrono>

#include <opencv2/core.hpp>

#include "GesichtsErkennung.h"
#include "Gesichtsfinder.h"
#include "GesichtsVerfolger.h"
#include "SehHilfen.h"

namespace {

// The photograph fitted into a 384 × 288 working image.
std::optional<ArbeitsBild> fotoBild() {
    const cv::Mat foto = SehHilfen::ladeFoto(SehHilfen::mann1.datei);
    if (foto.empty()) return std::nullopt;
    cv::Mat leinwand(288, 384, CV_8UC3, cv::Scalar(120, 120, 120));
    const float skala = std::min(384.0f / static_cast<float>(foto.cols), 288.0f / static_cast<float>(foto.rows));
    SehHilfen::einsetzen(leinwand, foto, skala, {(384.0f - foto.cols * skala) / 2.0f, 0.0f});
    return SehHilfen::alsArbeitsBild(leinwand);
}

Gesichtsfinder& finder() {
    static Gesichtsfinder f;  // 2 OpenCV threads by default
    static const bool geladen = (f.laden(), true);
    (void)geladen;
    return f;
}

// The mean wall time of one iteration as a share of the budget.
void budget(benchmark::State& state, std::chrono::steady_clock::time_point anfang, double sekunden) {
    const double dauer = std::chrono::duration<double>(std::chrono::steady_clock::now() - anfang).count();
    if (state.iterations() > 0)
        state.counters["Budgetanteil"] = dauer / static_cast<double>(state.iterations()) / sekunden;
}

void BM_GesichtErkennenMitMerkmalen(benchmark::State& state) {
    const auto bild = fotoBild();
    if (!bild || !finder().hatMerkmalModell()) {
        state.SkipWithError("Foto (opencv-doc) oder Merkmalmodell (libdlib-data) fehlt");
        return;
    }
    const auto anfang = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto punkte = GesichtsErkennung::erkennen(*bild, finder());
        if (!punkte) state.SkipWithError("kein Gesicht gefunden");
        benchmark::DoNotOptimize(punkte);
    }
    budget(state, anfang, 0.020);
}
BENCHMARK(BM_GesichtErkennenMitMerkmalen)->Unit(benchmark::kMillisecond)->UseRealTime();

// A picture without a face: both detectors search it in vain.
void BM_GesichtErkennenOhneGesicht(benchmark::State& state) {
    const ArbeitsBild leer = SehHilfen::bewegt(384, 288, SehHilfen::ruhe());
    for (auto _ : state) benchmark::DoNotOptimize(GesichtsErkennung::erkennen(leer, finder()));
}
BENCHMARK(BM_GesichtErkennenOhneGesicht)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parts of one detection: each detector alone, and the landmarks alone.
void BM_GesichtErkennenTeil(benchmark::State& state) {
    const auto bild = fotoBild();
    if (!bild) {
        state.SkipWithError("Foto (opencv-doc) fehlt");
        return;
    }
    const auto funde = finder().finden(*bild);
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0: benchmark::DoNotOptimize(finder().findenMit(Gesichtsfinder::Detektor::kaskade, *bild)); break;
        case 1: benchmark::DoNotOptimize(finder().findenMit(Gesichtsfinder::Detektor::hog, *bild)); break;
        default:
            if (!funde.empty()) benchmark::DoNotOptimize(finder().regionen(*bild, funde[0]));
        }
    }
    state.SetLabel(state.range(0) == 0 ? "Kaskade" : state.range(0) == 1 ? "HOG" : "Merkmale");
}
BENCHMARK(BM_GesichtErkennenTeil)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A face followed over a moving textured picture at 30 frames a second;
// detections (an injected source, run at once) arrive every third frame or so
// and cost the extra flow that carries them into the current frame.
void BM_VerfolgerSchritt(benchmark::State& state) {
    // Shared pictures, as the face loop hands its fresh working image over.
    std::vector<std::shared_ptr<const ArbeitsBild>> bilder;
    for (int i = 0; i < 8; ++i)
        bilder.push_back(std::make_shared<const ArbeitsBild>(SehHilfen::bewegt(384, 288, SehHilfen::um(0.5f * static_cast<float>(i % 4), 1.0f, {192, 144},
                                                                   {1.5f * static_cast<float>(i % 4), 0.0f}))));
    auto quelle = std::make_shared<FesteGesichtsQuelle>(
        std::vector<FesteGesichtsQuelle::Gesicht>{{GesichtsFund{{140, 80, 110, 130}, std::nullopt}, {}}});
    SofortArbeiter arbeiter;
    GesichtsVerfolger verfolger(quelle, arbeiter);
    double t = 0.0;
    verfolger.uhr = [&t] { return t; };
    std::size_t i = 0;
    verfolger.aktualisieren(bilder[0]);
    const auto anfang = std::chrono::steady_clock::now();
    for (auto _ : state) {
        t += 1.0 / 30.0;
        auto punkte = verfolger.aktualisieren(bilder[++i % bilder.size()]);
        benchmark::DoNotOptimize(punkte);
    }
    if (!verfolger.punkte()) state.SkipWithError("Gesicht verloren");
    budget(state, anfang, 0.002);
}
BENCHMARK(BM_VerfolgerSchritt)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
