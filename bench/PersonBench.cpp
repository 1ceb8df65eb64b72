// The person layer: the two segmentation qualities at 512 × 288 on one core
// against the effects' frame budget, the portrait (budget 1 s), and at the
// 384 × 288 working size GrabCut with 3 iterations (budget 1 s) and Telea
// inpainting, each beside OpenCV's own version measured in the same run.
// OpenCV runs with 2 threads there; our code is single-threaded.
// "Budgetanteil" is the mean time over the budget (1 = at the budget);
// "ZuOpenCV" is our time over OpenCV's, both measured alternately in one loop.
#include <benchmark/benchmark.h>

#include <chrono>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include "PersonHilfen.h"
#include "SehHilfen.h"
#include "VwGrabCut.h"
#include "VwInpaint.h"
#include "VwVision.h"

namespace {

constexpr int B = 384, H = 288;
using PersonHilfen::Bytes;

struct Szene {
    PersonHilfen::Figur figur = PersonHilfen::figur(B, H);
    Bytes leer = PersonHilfen::verrauscht(PersonHilfen::raum(B, H), 3.0f, 1);
    Bytes bild = PersonHilfen::verrauscht(PersonHilfen::mitPerson(PersonHilfen::raum(B, H), B, H, figur), 3.0f, 2);
};

const Szene& szene() {
    static const Szene s;
    return s;
}

double sekunden(std::chrono::steady_clock::time_point a) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

void budget(benchmark::State& state, double dauer, double budgetSekunden) {
    if (state.iterations() > 0) state.counters["Budgetanteil"] = dauer / double(state.iterations()) / budgetSekunden;
}

// A photographed player at the transformations' working size for a
// 1280 x 720 camera (512 x 288), grey bars beside the photo.
const Bytes& spieler() {
    static const Bytes p = [] {
        const cv::Mat foto = SehHilfen::ladeFoto(SehHilfen::mann2.datei);
        if (foto.empty()) return Bytes();
        cv::Mat leinwand(288, 512, CV_8UC3, cv::Scalar(120, 120, 120)), rgb;
        const float skala = std::min(512.0f / float(foto.cols), 288.0f / float(foto.rows));
        SehHilfen::einsetzen(leinwand, foto, skala, {(512.0f - float(foto.cols) * skala) / 2.0f, 0.0f});
        cv::cvtColor(leinwand, rgb, cv::COLOR_BGR2RGB);
        return Bytes(rgb.data, rgb.data + rgb.total() * 3);
    }();
    return p;
}

// The two mask qualities on one core, side by side, against the frame
// budget of the effects (25 ms at 40 frames a second): the balanced mask of
// the live checks and the accurate one of a frozen scene. Both run on the
// background queues, never in a frame; the ratio says how much of one
// frame's time a check would take if it did.
void BM_VwMasken(benchmark::State& state) {
    cv::setNumThreads(1);
    const Bytes& p = spieler();
    const VwVision::Umgebung& u = VwVision::Umgebung::standard();
    if (p.empty() || u.fehlendesModell()) {
        state.SkipWithError("Foto (opencv-doc) oder Modell fehlt");
        return;
    }
    constexpr int b = 512, h = 288;
    constexpr double bildBudget = 0.025;
    double ausgewogen = 0.0, genau = 0.0;
    for (auto _ : state) {
        auto a = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(VwVision::personMaske(p, b, h, u));
        ausgewogen += sekunden(a);
        a = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(VwVision::genaueMaske(p, b, h, u));
        genau += sekunden(a);
    }
    const double n = double(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["ausgewogen_ms"] = 1000.0 * ausgewogen / n;
    state.counters["genau_ms"] = 1000.0 * genau / n;
    state.counters["ausgewogen/Bildbudget"] = ausgewogen / n / bildBudget;
    state.counters["genau/Bildbudget"] = genau / n / bildBudget;
    cv::setNumThreads(-1);
}
BENCHMARK(BM_VwMasken)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The portrait with the program's models and face source on the photographed
// player: the accurate mask, then the face and its landmarks (budget 1 s).
void BM_VwPortrait(benchmark::State& state) {
    cv::setNumThreads(2);
    const Bytes& p = spieler();
    if (p.empty()) {
        state.SkipWithError("Foto (opencv-doc) fehlt");
        return;
    }
    const VwVision::Umgebung& u = VwVision::Umgebung::standard();
    VwVision::portrait(p, 512, 288, true, u);  // loads the face models
    const auto anfang = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto e = VwVision::portrait(p, 512, 288, true, u);
        if (!e.istPerson() || !e.portrait.gesicht) state.SkipWithError("kein Gesicht gefunden");
        benchmark::DoNotOptimize(e);
    }
    budget(state, sekunden(anfang), 1.0);
}
BENCHMARK(BM_VwPortrait)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// GrabCut with the transformations' fallback rectangle, ours and OpenCV's.
void BM_VwGrabCut(benchmark::State& state) {
    cv::setNumThreads(2);
    const Bytes& p = szene().bild;
    const VwGrabCut::Rechteck r{B / 20, 1, B - 2 * (B / 20), H - 2};
    cv::Mat bild(H, B, CV_8UC3, const_cast<std::uint8_t*>(p.data()));
    double unser = 0.0, ihr = 0.0;
    for (auto _ : state) {
        auto a = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(VwGrabCut::maske(p, B, H, r, 3, 1));
        unser += sekunden(a);
        a = std::chrono::steady_clock::now();
        cv::Mat m, hg, vg;
        cv::grabCut(bild, m, cv::Rect(r.x, r.y, r.b, r.h), hg, vg, 3, cv::GC_INIT_WITH_RECT);
        ihr += sekunden(a);
    }
    budget(state, unser, 1.0);
    state.counters["ZuOpenCV"] = ihr > 0.0 ? unser / ihr : 0.0;
    state.counters["unser_ms"] = 1000.0 * unser / double(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["OpenCV_ms"] = 1000.0 * ihr / double(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_VwGrabCut)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Telea as the scene preparation calls it: half the working size, radius 4,
// the dilated person as the mask; ours and OpenCV's.
void BM_VwTelea(benchmark::State& state) {
    cv::setNumThreads(2);
    constexpr int hb = B / 2, hh = H / 2;
    const Bytes voll = szene().bild;
    cv::Mat klein;
    cv::resize(cv::Mat(H, B, CV_8UC3, const_cast<std::uint8_t*>(voll.data())), klein, cv::Size(hb, hh), 0, 0, cv::INTER_LINEAR);
    const Bytes p(klein.data, klein.data + klein.total() * 3);
    Bytes m = PersonHilfen::silhouette(hb, hh, PersonHilfen::figur(hb, hh));
    cv::Mat mm(hh, hb, CV_8UC1, m.data());
    cv::dilate(mm, mm, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5)));
    double unser = 0.0, ihr = 0.0;
    for (auto _ : state) {
        auto a = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(VwInpaint::telea(p, hb, hh, m, 4));
        unser += sekunden(a);
        a = std::chrono::steady_clock::now();
        cv::Mat aus;
        cv::inpaint(klein, mm, aus, 4, cv::INPAINT_TELEA);
        ihr += sekunden(a);
    }
    state.counters["ZuOpenCV"] = ihr > 0.0 ? unser / ihr : 0.0;
    state.counters["unser_ms"] = 1000.0 * unser / double(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["OpenCV_ms"] = 1000.0 * ihr / double(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_VwTelea)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
