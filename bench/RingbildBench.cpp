#include <benchmark/benchmark.h>

#include <QThreadPool>

#include <cmath>
#include <string>
#include <vector>

#include "Ringbild.h"

namespace {

// 360 segments of lively data: every segment and cell above its threshold,
// so every sector is filled (the most work an image can take).
Ringdaten daten(int64_t baender, const std::string& art) {
    Ringdaten d{360, baender, std::vector<float>(static_cast<size_t>(360 * baender)), art};
    for (int64_t s = 0; s < 360; ++s)
        for (int64_t b = 0; b < baender; ++b)
            d.werte[static_cast<size_t>(s * baender + b)] =
                0.05f + 0.9f * static_cast<float>(0.5 + 0.5 * std::sin(0.07 * static_cast<double>(s) +
                                                                        1.3 * static_cast<double>(b)));
    if (art == "farbwelle")
        for (int64_t s = 0; s < 360; ++s) {
            float* w = &d.werte[static_cast<size_t>(s * 4)];
            const float summe = w[1] + w[2] + w[3];
            for (int i = 1; i < 4; ++i) w[i] /= summe;
        }
    return d;
}

// Argument 0: drawn on the benchmark's own thread. Argument 1: drawn in a
// task of the global thread pool, as the model does; there the raster engine
// does not hand large fills to further pool threads.
void ringbild(benchmark::State& state, int64_t baender, const std::string& art) {
    const Ringdaten d = daten(baender, art);
    const bool imPool = state.range(0) != 0;
    QThreadPool* pool = QThreadPool::globalInstance();
    for (auto _ : state) {
        std::optional<QImage> bild;
        if (imPool) {
            pool->start([&] { bild = Ringbild::zeichne(d, 640, {0.55, 0.85, 1.0}); });
            pool->waitForDone();
        } else {
            bild = Ringbild::zeichne(d, 640, {0.55, 0.85, 1.0});
        }
        benchmark::DoNotOptimize(bild);
    }
}

}  // namespace

static void BM_RingbildWellenform(benchmark::State& s) { ringbild(s, 1, ""); }
static void BM_RingbildFarbwelle(benchmark::State& s) { ringbild(s, 4, "farbwelle"); }
static void BM_RingbildSpektrum(benchmark::State& s) { ringbild(s, 24, ""); }
BENCHMARK(BM_RingbildWellenform)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RingbildFarbwelle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RingbildSpektrum)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
