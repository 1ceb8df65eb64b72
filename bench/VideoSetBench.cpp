// The video turntable's pictures in a set folder: saving 240 frames of
// 384 x 288 as JPEG files and loading them back. Counter `budgetAnteil`:
// the mean time of one save or load over its budget (1 s to save, 0.5 s to
// load); below 1 is within it. Loading decodes on worker threads; the
// counter `leseAnteil` is the share of a load spent there (the rest is the
// main thread's). BM_JpegSchlicht, the peer: the same files decoded one
// after the other with a plain QImage load, nothing checked.
// BM_VideoAusSetFeindlich: hostile "video" folders loaded as the set loader
// does, beside the normal 240 frames: wall time and peak memory ("Spitze_MB";
// the budget "Spitze/500MB" at most 1), frames kept and frames refused.

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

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

// A "video" folder of `anzahl` names for one JPEG file (hard links).
void verknuepft(const fs::path& set, const QByteArray& jpeg, int anzahl) {
    fs::create_directories(set / "video");
    {
        std::ofstream f(set / "video" / "0001.jpg", std::ios::binary);
        f.write(jpeg.constData(), jpeg.size());
    }
    for (int i = 2; i <= anzahl; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d.jpg", i);
        fs::create_hard_link(set / "video" / "0001.jpg", set / "video" / name);
    }
}

QByteArray alsJpeg(const QImage& q) {
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    QImageWriter w(&puffer, "jpeg");
    w.setQuality(85);
    w.write(q);
    return bytes;
}

void BM_VideoAusSetFeindlich(benchmark::State& state) {
    anwendung();
    testvideo::Ordner o;
    const fs::path set = o.pfad() / "set";
    switch (state.range(0)) {
        case 0: setMitBildern(set); state.SetLabel("normal: 240 Bilder 384 x 288"); break;
        case 1: {
            QImage hoch(384, 8192, QImage::Format_RGB32);
            hoch.fill(Qt::darkGray);
            verknuepft(set, alsJpeg(hoch), 200);
            state.SetLabel("200 Namen für ein JPEG 384 x 8192");
            break;
        }
        case 2: {
            QImage hoch(384, 8192, QImage::Format_RGB32);
            hoch.fill(Qt::darkGray);
            verknuepft(set, alsJpeg(hoch), 1201);
            state.SetLabel("1201 Namen für ein JPEG 384 x 8192");
            break;
        }
        default: {
            // A small picture whose header names 8000 x 8000 pixels.
            QByteArray jpeg = alsJpeg(bild(0).scaled(16, 16));
            const auto sof = static_cast<qsizetype>(jpeg.indexOf("\xFF\xC0"));
            for (const qsizetype stelle : {sof + 5, sof + 7}) {
                jpeg[stelle] = static_cast<char>(8000 >> 8);
                jpeg[stelle + 1] = static_cast<char>(8000 & 0xff);
            }
            verknuepft(set, jpeg, 1201);
            state.SetLabel("1201 Namen für ein JPEG mit 8000 x 8000 im Kopf");
            break;
        }
    }
    double spitze = 0.0, zeit = 0.0, bytes = 0.0;
    int64_t gelesen = 0, unlesbar = 0;
    for (auto _ : state) {
        Speicherspitze messung;
        const auto t0 = Uhr::now();
        auto v = AppModell::videoAusSetLesen(set);
        zeit = std::max(zeit, std::chrono::duration<double>(Uhr::now() - t0).count());
        spitze = std::max(spitze, messung.mb());
        gelesen = v ? static_cast<int64_t>(v->bilder.size()) : 0;
        unlesbar = v ? v->unlesbar : 0;
        bytes = 0.0;
        if (v)
            for (const QImage& q : v->bilder) bytes += static_cast<double>(q.sizeInBytes());
    }
    // What the kept frames hold, whatever the allocator keeps beside them.
    state.counters["Bilder_MB"] = bytes / (1 << 20);
    state.counters["Bilder"] = static_cast<double>(gelesen);
    state.counters["unlesbar"] = static_cast<double>(unlesbar);
    state.counters["Zeit_s"] = zeit;
    state.counters["Spitze_MB"] = spitze;
    state.counters["Spitze/500MB"] = spitze / 500.0;
}
BENCHMARK(BM_VideoAusSetFeindlich)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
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
