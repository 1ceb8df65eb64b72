// The video turntable's pictures in a set folder: saving 240 frames of
// 384 x 288 as JPEG files and loading them back. Counter `budgetAnteil`:
// the mean time of one save or load over its budget (1 s to save, 0.5 s to
// load); below 1 is within it. Loading decodes on worker threads; the
// counter `leseAnteil` is the share of a load spent there (the rest is the
// main thread's). BM_JpegSchlicht, the peer: the same files decoded one
// after the other with a plain QImage load, nothing checked.

#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "AnwendungsHilfen.h"
#include "BenchHilfen.h"
#include "Testvideo.h"
#include "Videoplatte.h"

namespace {

namespace fs = std::filesystem;
using Uhr = std::chrono::steady_clock;

constexpr int kBilder = 240;


// Pictures with the detail of a camera picture: a moving gradient with grain.
QImage bild(int i) {
    QImage q(384, 288, QImage::Format_RGB32);
    uint32_t x = static_cast<uint32_t>(i) * 2654435761u + 1;
    for (int y = 0; y < q.height(); ++y) {
        auto* zeile = reinterpret_cast<QRgb*>(q.scanLine(y));
        for (int s = 0; s < q.width(); ++s) {
            x = x * 1664525u + 1013904223u;
            const int korn = static_cast<int>(x >> 28) - 8;
            const int r = std::clamp((s + i) % 256 + korn, 0, 255), g = std::clamp(y * 255 / 288 + korn, 0, 255);
            zeile[s] = qRgb(r, g, std::clamp((r + g) / 2 - korn, 0, 255));
        }
    }
    return q;
}

// A set folder whose "video" folder holds the frames.
void setMitBildern(const fs::path& set) {
    fs::create_directories(set / "video");
    for (int i = 0; i < kBilder; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d.jpg", i + 1);
        QImageWriter w(QString::fromStdString((set / "video" / name).string()), "jpeg");
        w.setQuality(85);
        w.write(bild(i));
    }
}

void BM_VideoInsSet(benchmark::State& state) {
    auto m = offlineModell();
    testvideo::Ordner o;
    setMitBildern(o.pfad() / "quelle");
    m->videoAusSet(o.pfad() / "quelle");
    if (!m->video() || m->video()->bilder().size() != static_cast<size_t>(kBilder)) {
        state.SkipWithError("frames not read");
        return;
    }
    const fs::path ziel = o.pfad() / "ziel";
    fs::create_directories(ziel);
    double summe = 0.0;
    for (auto _ : state) {
        // The old folder would go to the Trash; the benchmark clears it itself.
        state.PauseTiming();
        fs::remove_all(ziel / "video");
        state.ResumeTiming();
        const auto t0 = Uhr::now();
        if (m->videoInsSet(ziel) != 0) state.SkipWithError("frames lost");
        summe += std::chrono::duration<double>(Uhr::now() - t0).count();
    }
    state.counters["budgetAnteil"] = summe / static_cast<double>(state.iterations()) / 1.0;
}
BENCHMARK(BM_VideoInsSet)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_VideoAusSet(benchmark::State& state) {
    auto m = offlineModell();
    testvideo::Ordner o;
    setMitBildern(o.pfad() / "set");
    double summe = 0.0, lesen = 0.0;
    for (auto _ : state) {
        const auto t0 = Uhr::now();
        auto gelesen = AppModell::videoAusSetLesen(o.pfad() / "set");
        const auto t1 = Uhr::now();
        m->videoAusSet(o.pfad() / "set");
        const auto t2 = Uhr::now();
        benchmark::DoNotOptimize(gelesen);
        lesen += std::chrono::duration<double>(t1 - t0).count();
        summe += std::chrono::duration<double>(t2 - t1).count();
        if (!m->video() || m->video()->bilder().size() != static_cast<size_t>(kBilder))
            state.SkipWithError("frames not read");
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["budgetAnteil"] = summe / n / 0.5;
    state.counters["leseAnteil"] = lesen / summe;
}
BENCHMARK(BM_VideoAusSet)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_JpegSchlicht(benchmark::State& state) {
    anwendung();
    testvideo::Ordner o;
    setMitBildern(o.pfad() / "set");
    for (auto _ : state) {
        for (int i = 0; i < kBilder; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "%04d.jpg", i + 1);
            QImage q(QString::fromStdString((o.pfad() / "set" / "video" / name).string()));
            benchmark::DoNotOptimize(q.bits());
        }
    }
}
BENCHMARK(BM_JpegSchlicht)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
