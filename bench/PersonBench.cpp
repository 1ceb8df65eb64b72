// The person layer at the transformations' 384 × 288 working size: the fast
// mask (budget 10 ms), the portrait (budget 1 s), GrabCut with 3 iterations
// (budget 1 s) and Telea inpainting, each beside OpenCV's own version measured
// in the same run. OpenCV runs with 2 threads; our code is single-threaded.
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
#include "VwPlatte.h"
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

// A plate that has seen the empty room three times.
VwPlatte& gelernt() {
    static VwPlatte platte;
    static const bool fertig = [] {
        const Bytes frei(static_cast<std::size_t>(B) * H, 0);
        for (std::uint64_t i = 0; i < 3; ++i) platte.lernen(PersonHilfen::verrauscht(PersonHilfen::raum(B, H), 3.0f, 10 + i), B, H, frei);
        return true;
    }();
    (void)fertig;
    return platte;
}

void BM_VwSchnellMaske(benchmark::State& state) {
    cv::setNumThreads(2);
    VwVision::Umgebung u{&gelernt(), nullptr, false};
    const auto anfang = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(VwVision::personMaske(szene().bild, B, H, u));
    budget(state, sekunden(anfang), 0.010);
}
BENCHMARK(BM_VwSchnellMaske)->Unit(benchmark::kMillisecond)->UseRealTime();

// The portrait with the program's face source on the generated scene (it
// finds no face there) against a plate that knows the room: GrabCut seeded
// from the fast mask.
void BM_VwPortrait(benchmark::State& state) {
    cv::setNumThreads(2);
    VwVision::Umgebung u = VwVision::Umgebung::standard();
    u.platte = &gelernt();
    VwVision::portrait(szene().bild, B, H, true, u);  // loads the face models
    const auto anfang = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto e = VwVision::portrait(szene().bild, B, H, true, u);
        if (!e.istPerson()) state.SkipWithError("keine Person gefunden");
        benchmark::DoNotOptimize(e);
    }
    budget(state, sekunden(anfang), 1.0);
}
BENCHMARK(BM_VwPortrait)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The portrait of a photographed face at the first freeze (empty plate): the
// face finder, then GrabCut from the body box below the face.
void BM_VwPortraitGesicht(benchmark::State& state) {
    cv::setNumThreads(2);
    const cv::Mat foto = SehHilfen::ladeFoto(SehHilfen::mann1.datei);
    if (foto.empty()) {
        state.SkipWithError("Foto (opencv-doc) fehlt");
        return;
    }
    cv::Mat leinwand(H, B, CV_8UC3, cv::Scalar(120, 120, 120)), rgb;
    const float skala = std::min(float(B) / float(foto.cols), float(H) / float(foto.rows));
    SehHilfen::einsetzen(leinwand, foto, skala, {(float(B) - float(foto.cols) * skala) / 2.0f, 0.0f});
    cv::cvtColor(leinwand, rgb, cv::COLOR_BGR2RGB);
    const Bytes p(rgb.data, rgb.data + rgb.total() * 3);
    VwPlatte leer;
    VwVision::Umgebung u = VwVision::Umgebung::standard();
    u.platte = &leer;
    VwVision::portrait(p, B, H, true, u);  // loads the face models
    const auto anfang = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto e = VwVision::portrait(p, B, H, true, u);
        if (!e.istPerson() || !e.portrait.gesicht) state.SkipWithError("kein Gesicht gefunden");
        benchmark::DoNotOptimize(e);
    }
    budget(state, sekunden(anfang), 1.0);
}
BENCHMARK(BM_VwPortraitGesicht)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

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
