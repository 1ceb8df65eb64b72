// One video-turntable frame after another into an image, as the view paints
// them up to 60 times a second: a playing track 4 with a ring image, a loaded
// video (film strip turning with the picture), a picture in the label and the
// beat pulse, at the side the main window's layout gives the turntable at its
// smallest window. The first frame builds the caches (base, top, strip);
// reports the median and 95th percentile of 300 frames and their ratio to
// the 2 ms budget of one frame.

#include <benchmark/benchmark.h>

#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "Anordnung.h"
#include "AnwendungsHilfen.h"
#include "Studio.h"
#include "Videoplatte.h"
#include "Videotellerbild.h"

namespace {

QImage muster(int k) {
    QImage q(384, 216, QImage::Format_RGB32);
    for (int y = 0; y < q.height(); ++y)
        for (int x = 0; x < q.width(); ++x) q.setPixel(x, y, qRgb((x + 8 * k) & 255, (y * 2) & 255, (40 * k) & 255));
    return q;
}

void BM_Videoteller(benchmark::State& state) {
    anwendung();
    // The central area of the smallest main window (1020 × 760 less bars and padding).
    const Anordnung a(992, 560, 180, true, true);
    const double seite = a.video ? std::floor(a.video->breite) : 240.0;

    std::vector<QImage> bilder;
    for (int k = 0; k < 24; ++k) bilder.push_back(muster(k));
    const Videoplatte platte(bilder, "Bench");
    QImage ring(512, 512, QImage::Format_ARGB32_Premultiplied);
    ring.fill(QColor(90, 200, 240, 120));

    Videotellerlage lage;
    lage.zustand = Spurzustand::wiedergabe;
    lage.farbe = Studio::spurFarbe(4);
    lage.ring = ring;
    lage.video = &platte;
    lage.sekunden = 4.0;

    QImage ziel(static_cast<int>(seite), static_cast<int>(seite), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ms;
    for (auto _ : state) {
        Videotellerbild bild;
        ms.clear();
        for (int i = 0; i < 300; ++i) {
            ziel.fill(Qt::transparent);
            const double zeit = i / 60.0;
            lage.zeit = zeit;
            lage.tonAnteil = std::fmod(zeit / 4.0, 1.0);
            lage.bildAnteil = std::fmod(zeit / 4.0 + 0.02, 1.0);
            lage.puls = std::exp(-6.0 * std::fmod(zeit, 0.5));
            lage.bild = platte.bild(lage.bildAnteil)->bild;
            const auto vorher = std::chrono::steady_clock::now();
            {
                QPainter maler(&ziel);
                bild.zeichnen(maler, QSizeF(seite, seite), 1.0, lage);
            }
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - vorher).count());
        }
        benchmark::DoNotOptimize(ziel.constBits());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["seite"] = seite;
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
    state.counters["p50_zu_budget"] = ms[ms.size() / 2] / 2.0;
    state.counters["p95_zu_budget"] = ms[ms.size() * 95 / 100] / 2.0;
}

}  // namespace

BENCHMARK(BM_Videoteller)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
