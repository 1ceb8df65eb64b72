// The first seconds of every effect as the player sees them: the effect
// worker (Videobildgeber, every effect of the library on llvmpipe) fed by a
// view loop paced at 30 frames a second with a photographed person at
// 384 x 288, each effect chosen afresh, so its scene arrival (analysis,
// set-up, the first use of its kernels) is part of the run.
//
// BM_ErsteBilder: over the first 300 frames of each effect, the longest
// render job of the worker ("worst frame") and the longest time the view
// spent handing a frame over (it must never wait for the worker); prints
// the worst frame per effect and the ten worst effects, each against the
// 250 ms allowed. VINDORA_BENCH_EFFEKTE (a comma list of name parts) limits
// the effects; run with LP_NUM_THREADS=2.
//
// BM_ErstesVeraendertesBild: for the face effects and the contour lab,
// the time from choosing the effect, with the face in view, until the
// worker hands back a changed picture.

#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "Effektfamilien.h"
#include "SehHilfen.h"
#include "Videobildgeber.h"

namespace {

using ErsteUhr = std::chrono::steady_clock;

constexpr int kErsteBilder = 300;
constexpr double kErsteGrenze = 0.250;

// The photograph fitted into w x h on a grey wall, lit a little differently
// per frame (a camera never gives the same bytes twice); with `mundZu` a
// dark mouth (a face that changes: the delayed self shows nothing on a
// face that stays the same).
QImage ersteSzene(int w, int h, int bild, bool mundZu = false) {
    static const cv::Mat foto = SehHilfen::ladeFoto(SehHilfen::mann1.datei);
    cv::Mat leinwand(h, w, CV_8UC3, cv::Scalar(120, 120, 120));
    if (!foto.empty()) {
        const float skala = std::min(static_cast<float>(w) / static_cast<float>(foto.cols),
                                     static_cast<float>(h) / static_cast<float>(foto.rows));
        const float x0 = (static_cast<float>(w) - foto.cols * skala) / 2.0f;
        SehHilfen::einsetzen(leinwand, foto, skala, {x0, 0.0f});
        if (mundZu) {
            // Below the eyes' midpoint by about one eye distance.
            const Punkt l = SehHilfen::mann1.linkesAuge, r = SehHilfen::mann1.rechtesAuge;
            const float abstand = (r.x - l.x) * skala;
            const cv::Point mitte(static_cast<int>(x0 + (l.x + r.x) / 2 * skala),
                                  static_cast<int>((l.y + r.y) / 2 * skala + abstand));
            cv::ellipse(leinwand, mitte, cv::Size(static_cast<int>(abstand * 0.45f), static_cast<int>(abstand * 0.2f)),
                        0, 0, 360, cv::Scalar(20, 20, 40), cv::FILLED);
        }
    }
    QImage b(w, h, QImage::Format_RGB32);
    const int licht = (bild % 8) - 4;
    for (int y = 0; y < h; ++y) {
        const cv::Vec3b* q = leinwand.ptr<cv::Vec3b>(y);
        auto* z = reinterpret_cast<QRgb*>(b.scanLine(y));
        for (int x = 0; x < w; ++x)
            z[x] = qRgb(std::clamp(q[x][2] + licht, 0, 255), std::clamp(q[x][1] + licht, 0, 255),
                        std::clamp(q[x][0] + licht, 0, 255));
    }
    return b;
}

std::vector<std::string> ersteAuswahl(const Videobildgeber::Liste& liste, const std::vector<std::string>& nur) {
    const char* filter = std::getenv("VINDORA_BENCH_EFFEKTE");
    std::vector<std::string> teile;
    if (filter && *filter) {
        std::stringstream s(filter);
        for (std::string t; std::getline(s, t, ',');)
            if (!t.empty()) teile.push_back(t);
    }
    std::vector<std::string> namen;
    for (const auto& e : liste) {
        if (!nur.empty() && std::find(nur.begin(), nur.end(), e.kategorie) == nur.end()) continue;
        const bool passt = teile.empty() || std::any_of(teile.begin(), teile.end(), [&](const std::string& t) {
                               return e.name.find(t) != std::string::npos;
                           });
        if (passt) namen.push_back(e.name);
    }
    return namen;
}

// The worker with its list, or an error text.
std::unique_ptr<Videobildgeber> ersterGeber(Videobildgeber::Liste& liste) {
    auto geber = std::make_unique<Videobildgeber>(
        [] { return std::make_unique<Videoeffekte>(alleEffekte()); },
        [](std::function<void()> f) { f(); }, effekteVorladen);
    geber->vorbereiten([&liste](Videobildgeber::Liste l) { liste = std::move(l); });
    geber->abwarten();
    return geber;
}

// Share of pixels whose channels differ from the input by more than 16 levels.
double ersteAbweichung(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 1.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int64_t anders = 0;
    for (int r = 0; r < x.height(); ++r) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c)
            if (std::abs(qRed(p[c]) - qRed(q[c])) > 16 || std::abs(qGreen(p[c]) - qGreen(q[c])) > 16 ||
                std::abs(qBlue(p[c]) - qBlue(q[c])) > 16)
                ++anders;
    }
    return static_cast<double>(anders) / static_cast<double>(x.width() * x.height());
}

struct ErsterWert {
    std::string name;
    double schlimmstes = 0;  // longest render job, s
    double schlimmstesCpu = 0;  // the worker's CPU time in it, s
    double schlimmstesProzess = 0;  // the whole process's CPU time in it, s
    int schlimmstesBild = 0;        // which of the frames it was
    double mittel = 0;              // mean render job, s
    double wartenMs = 0;     // longest hand-over of the view, ms
    int64_t ergebnisse = 0;
};

void BM_ErsteBilder(benchmark::State& state) {
    Videobildgeber::Liste liste;
    auto geber = ersterGeber(liste);
    if (liste.empty()) {
        state.SkipWithError("keine Bildeffekte (kein GL-Gerät)");
        return;
    }
    const std::vector<std::string> namen = ersteAuswahl(liste, {});
    std::vector<QImage> bilder;
    for (int i = 0; i < 16; ++i) bilder.push_back(ersteSzene(384, 288, i));
    std::vector<ErsterWert> werte;
    double zeitBasis = 0;
    for (auto _ : state) {
        werte.clear();
        for (const std::string& name : namen) {
            // Every effect starts a fresh timeline: a gap of more than a second.
            zeitBasis += 100.0;
            geber->abwarten();
            (void)geber->laengstenNehmen();  // only this effect's jobs count
            const Videobildgeber::Zaehler vorher = geber->zaehler();
            double warten = 0;
            const auto start = ErsteUhr::now();
            for (int i = 0; i < kErsteBilder; ++i) {
                std::this_thread::sleep_until(start + std::chrono::microseconds(static_cast<int64_t>(i * 1e6 / 30)));
                const auto a = ErsteUhr::now();
                const QImage zeigen =
                    geber->bild(bilder[static_cast<size_t>(i) % bilder.size()], name, 1.0f, zeitBasis + i / 30.0,
                                {0.5f, 0.4f, 0.3f, 0.2f});
                warten = std::max(warten, std::chrono::duration<double, std::milli>(ErsteUhr::now() - a).count());
                benchmark::DoNotOptimize(zeigen.constBits());
            }
            geber->abwarten();
            const Videobildgeber::Laengster l = geber->laengstenNehmen();
            const Videobildgeber::Zaehler nachher = geber->zaehler();
            const int64_t auftraege = nachher.auftraege - vorher.auftraege;
            werte.push_back({name, l.sekunden, l.cpuSekunden, l.prozessCpuSekunden,
                             static_cast<int>(std::lround((l.zeit - zeitBasis) * 30.0)),
                             auftraege > 0 ? (nachher.auftragSekunden - vorher.auftragSekunden) / auftraege : 0.0,
                             warten, nachher.ergebnisse - vorher.ergebnisse});
        }
    }
    std::printf("\nSchlimmstes Bild je Effekt (384 x 288, %d Bilder zu 30/s, Grenze %.0f ms):\n", kErsteBilder,
                kErsteGrenze * 1000);
    double warten = 0;
    for (const ErsterWert& w : werte) {
        std::printf(
            "  %-40s %8.1f ms  (%.2f der Grenze, Bild %d, CPU Arbeiter %.1f ms, Prozess %.1f ms; Mittel %.1f ms, "
            "%lld Effektbilder, Übergabe höchstens %.2f ms)\n",
            w.name.c_str(), w.schlimmstes * 1000, w.schlimmstes / kErsteGrenze, w.schlimmstesBild,
            w.schlimmstesCpu * 1000, w.schlimmstesProzess * 1000, w.mittel * 1000, static_cast<long long>(w.ergebnisse),
            w.wartenMs);
        warten = std::max(warten, w.wartenMs);
    }
    std::vector<ErsterWert> sortiert = werte;
    std::sort(sortiert.begin(), sortiert.end(), [](const ErsterWert& a, const ErsterWert& b) { return a.schlimmstes > b.schlimmstes; });
    std::printf("Die zehn schlimmsten:\n");
    for (size_t i = 0; i < sortiert.size() && i < 10; ++i)
        std::printf("  %2zu. %-40s %8.1f ms (%.2f der Grenze, Bild %d, CPU Arbeiter %.1f ms, Prozess %.1f ms)\n", i + 1,
                    sortiert[i].name.c_str(), sortiert[i].schlimmstes * 1000, sortiert[i].schlimmstes / kErsteGrenze,
                    sortiert[i].schlimmstesBild, sortiert[i].schlimmstesCpu * 1000,
                    sortiert[i].schlimmstesProzess * 1000);
    std::fflush(stdout);
    if (!sortiert.empty()) {
        state.counters["schlimmstes_ms"] = sortiert.front().schlimmstes * 1000;
        state.counters["schlimmstes_zu_grenze"] = sortiert.front().schlimmstes / kErsteGrenze;
    }
    state.counters["uebergabe_max_ms"] = warten;
    state.counters["effekte"] = static_cast<double>(werte.size());
}

void BM_ErstesVeraendertesBild(benchmark::State& state) {
    Videobildgeber::Liste liste;
    auto geber = ersterGeber(liste);
    if (liste.empty()) {
        state.SkipWithError("keine Bildeffekte (kein GL-Gerät)");
        return;
    }
    const std::vector<std::string> namen = ersteAuswahl(liste, {"Gesichter", "Kontur-Labor"});
    // The mouth shuts for 3 s every 6 s.
    // The worker shows its last finished picture, which may come from a frame
    // of the other mouth state: a picture counts as changed only when it is
    // unlike both.
    std::vector<QImage> bilder, anders;
    for (int i = 0; i < 180; ++i) {
        bilder.push_back(ersteSzene(384, 288, i, i >= 90));
        anders.push_back(ersteSzene(384, 288, i, i < 90));
    }
    // The turntable shows the camera before any effect is chosen.
    for (int i = 0; i < 30; ++i) {
        (void)geber->bild(bilder[0], std::nullopt, 1.0f, i / 30.0, {});
        std::this_thread::sleep_for(std::chrono::milliseconds(33));
    }
    std::vector<std::pair<std::string, double>> werte;
    double zeitBasis = 0;
    for (auto _ : state) {
        werte.clear();
        for (const std::string& name : namen) {
            zeitBasis += 100.0;
            geber->abwarten();
            double bis = -1;
            const auto start = ErsteUhr::now();
            for (int i = 0; i < 30 * 20 && bis < 0; ++i) {
                std::this_thread::sleep_until(start + std::chrono::microseconds(static_cast<int64_t>(i * 1e6 / 30)));
                const QImage& ein = bilder[static_cast<size_t>(i) % bilder.size()];
                const QImage zeigen = geber->bild(ein, name, 1.0f, zeitBasis + i / 30.0, {0.5f, 0.4f, 0.3f, 0.2f});
                if (zeigen.cacheKey() != ein.cacheKey() && ersteAbweichung(zeigen, ein) > 0.002 &&
                    ersteAbweichung(zeigen, anders[static_cast<size_t>(i) % anders.size()]) > 0.002)
                    bis = std::chrono::duration<double>(ErsteUhr::now() - start).count();
            }
            werte.emplace_back(name, bis);
        }
    }
    std::printf("\nVom Wählen bis zum ersten veränderten Bild (Gesicht im Bild, 384 x 288, 30/s):\n");
    for (const auto& [name, s] : werte) {
        if (s < 0) std::printf("  %-32s nach 20 s noch unverändert\n", name.c_str());
        else std::printf("  %-32s %7.0f ms (%.2f von 1,5 s)\n", name.c_str(), s * 1000, s / 1.5);
    }
    std::fflush(stdout);
    double schlimmstes = 0;
    for (const auto& w : werte) schlimmstes = std::max(schlimmstes, w.second < 0 ? 20.0 : w.second);
    state.counters["laengstes_s"] = schlimmstes;
}

}  // namespace

BENCHMARK(BM_ErsteBilder)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ErstesVeraendertesBild)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
