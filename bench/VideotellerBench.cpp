// One video-turntable frame after another into an image, as the view paints
// them up to 60 times a second: a playing track 4 with a ring image, a loaded
// video (film strip turning with the picture), a picture in the label and the
// beat pulse, at the side the main window's layout gives the turntable at its
// smallest window. The first frame builds the caches (base, top, strip);
// reports the median and 95th percentile of 300 frames and their ratio to
// the 2 ms budget of one frame. A second benchmark runs the whole view with
// an effect on the worker (below).

#include <benchmark/benchmark.h>

#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "Anordnung.h"
#include "AnwendungsHilfen.h"
#include "Kameraaufnahme.h"
#include "Studio.h"
#include "VideoHilfen.h"
#include "Videobildgeber.h"
#include "Videoplatte.h"
#include "Videoteller.h"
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

namespace {

// The whole view on a model whose camera shows a moving 384 × 288 picture,
// with the first effect of the library running on the worker (llvmpipe
// without a GPU), 120 frames paced at 30 a second: the GUI thread's time per
// frame against the 33.3 ms of a frame, and how many effect pictures the
// worker finished per second meanwhile (those may drop; the GUI may not).
// The same frames without an effect run first, as the peer.
void BM_VideotellerMitEffekt(benchmark::State& state) {
    anwendung();
    auto t = std::make_unique<OfflineTreiber>();
    AppModell::Umfeld u = stillesUmfeld();
    u.umgebung = [](std::string_view n) -> std::optional<std::string> {
        if (n == "VINDORA_OHNE_STARTTEMPO") return std::string("1");
        return std::nullopt;
    };
    u.uhr = [] { return 1000.0; };
    u.kameraquelle = [] { return std::make_unique<videotest::Testkamera>(); };
    AppModell m(std::move(t), std::move(u));
    m.starten();
    QCoreApplication::processEvents();
    m.videoEffekteVorbereiten();
    m.videoBild().abwarten();
    QCoreApplication::processEvents();
    if (m.videoEffektListe().empty()) {
        state.SkipWithError("keine Bildeffekte (kein GL-Gerät)");
        return;
    }
    const std::string effekt = m.videoEffektListe().front().name;
    state.SetLabel(effekt);
    m.videoEffektSetzen(effekt);
    m.kameraUmschalten();
    Kameraaufnahme* kamera = m.kamera();
    if (!kamera) {
        state.SkipWithError("keine Kamera");
        return;
    }

    Videoteller teller(m);
    const double seite = 209;
    QImage ziel(static_cast<int>(seite), static_cast<int>(seite), QImage::Format_ARGB32_Premultiplied);
    QImage bild(384, 288, QImage::Format_RGB32);
    // 120 frames at 30 a second; the GUI thread's milliseconds per frame.
    auto lauf = [&](std::vector<double>& ms) {
        ms.clear();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 120; ++i) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(static_cast<int64_t>(i * 1e6 / 30)));
            for (int y = 0; y < bild.height(); ++y)
                for (int x = 0; x < bild.width(); ++x)
                    bild.setPixel(x, y, qRgb((x + 4 * i) & 255, y & 255, (x ^ y) & 255));
            kamera->bildAngekommen(bild);
            const auto a = std::chrono::steady_clock::now();
            ziel.fill(Qt::transparent);
            {
                QPainter maler(&ziel);
                teller.zeichnen(maler, QSizeF(seite, seite), 1.0, i / 30.0);
            }
            QCoreApplication::processEvents();
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
        }
        std::sort(ms.begin(), ms.end());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> ohne, mit;
    double sekunden = 0;
    int64_t fertig = 0;
    for (auto _ : state) {
        // The peer: the same frames without an effect.
        m.videoEffektSetzen(std::nullopt);
        lauf(ohne);
        m.videoEffektSetzen(effekt);
        const int64_t vorher = m.videoBild().zaehler().ergebnisse;
        sekunden += lauf(mit);
        m.videoBild().abwarten();
        fertig += m.videoBild().zaehler().ergebnisse - vorher;
        benchmark::DoNotOptimize(ziel.constBits());
    }
    auto p = [](const std::vector<double>& v, int prozent) { return v[v.size() * prozent / 100]; };
    state.counters["ohne_p50_ms"] = p(ohne, 50);
    state.counters["ohne_p95_ms"] = p(ohne, 95);
    state.counters["mit_p50_ms"] = p(mit, 50);
    state.counters["mit_p95_ms"] = p(mit, 95);
    state.counters["mit_max_ms"] = mit.back();
    state.counters["mit_p95_zu_bild"] = p(mit, 95) / (1000.0 / 30.0);
    state.counters["mit_p50_zu_ohne"] = p(mit, 50) / std::max(p(ohne, 50), 1e-9);
    state.counters["effektbilder_je_s"] = static_cast<double>(fertig) / std::max(sekunden, 1e-9);
}

}  // namespace

BENCHMARK(BM_VideotellerMitEffekt)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
