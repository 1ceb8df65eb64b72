// One turntable frame after another into an image, as the view paints it 60
// times a second: a playing track with a spectrum ring, track colour and beat
// pulse, beat ring, bar lines, key dots and badge, a waiting crate record
// (countdown) and a level. Reports the median and 95th percentile of 300
// frames with the loop advancing (the first frame builds the caches).

#include <benchmark/benchmark.h>

#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "AnwendungsHilfen.h"
#include "Ringbild.h"
#include "Tellerbild.h"

namespace {

QImage spektrum() {
    Ringdaten d{360, 24, std::vector<float>(360 * 24), ""};
    for (int64_t s = 0; s < 360; ++s)
        for (int64_t b = 0; b < 24; ++b)
            d.werte[static_cast<size_t>(s * 24 + b)] =
                0.05f + 0.9f * static_cast<float>(0.5 + 0.5 * std::sin(0.07 * static_cast<double>(s) +
                                                                        1.3 * static_cast<double>(b)));
    return Ringbild::zeichne(d, 640, {0.36, 0.82, 0.96}).value_or(QImage());
}

void BM_Plattenteller(benchmark::State& state) {
    anwendung();
    const double seite = static_cast<double>(state.range(0));
    SpurAnzeige spur;
    spur.id = 0;
    spur.zustand = Spurzustand::wiedergabe;
    spur.sekunden = 4.0;
    spur.ring = spektrum();
    spur.strichLaenge = 192000;
    for (int64_t k = 0; k < 8; ++k) spur.strichAnzeige.push_back(k * 24000);
    spur.chroma = {0.9f, 0.1f, 0.4f, 0.2f, 0.7f, 0.3f, 0.1f, 0.8f, 0.2f, 0.5f, 0.1f, 0.3f};
    spur.tonart = "C-Dur";

    Tellerlage lage;
    lage.farbe = Studio::spurFarbe(0);
    lage.bpm = 120.0;
    lage.sekunden = 4.0;
    lage.pegel = 0.3f;
    lage.wartendeFarbe = Studio::srgb(0.2, 0.9, 0.4);

    QImage ziel(static_cast<int>(seite), static_cast<int>(seite), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ms;
    for (auto _ : state) {
        Tellerbild bild;
        ms.clear();
        for (int i = 0; i < 300; ++i) {
            ziel.fill(Qt::transparent);
            const double zeit = i / 60.0;
            lage.zeit = zeit;
            lage.anteil = std::fmod(zeit / 4.0, 1.0);
            // A pulse that jumps at every beat (0.5 s) and decays.
            lage.puls = std::exp(-6.0 * std::fmod(zeit, 0.5));
            const auto vorher = std::chrono::steady_clock::now();
            {
                QPainter maler(&ziel);
                bild.zeichnen(maler, QSizeF(seite, seite), 1.0, spur, lage);
            }
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - vorher).count());
        }
        benchmark::DoNotOptimize(ziel.constBits());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
    state.counters["max_ms"] = ms.back();
}

}  // namespace

BENCHMARK(BM_Plattenteller)->Arg(235)->Arg(380)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
