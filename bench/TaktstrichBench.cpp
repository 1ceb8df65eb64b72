// The bar-line sheet: building the envelope of a 60 s loop, and a full
// redraw of its canvas at 860 x 220 with 1,600 envelope segments, the grid,
// onsets and 64 lines. Counters give the time against its budget (4 ms a
// redraw, 10 ms an envelope).

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "AnwendungsHilfen.h"
#include "OfflineTreiber.h"
#include "TaktstrichEditor.h"
#include "TaktstrichLeinwand.h"

namespace {

constexpr double kRate = 48000.0;

TaktstrichDaten sechzigSekunden() {
    TaktstrichDaten d;
    d.abtastrate = kRate;
    const auto n = static_cast<size_t>(60 * kRate);
    d.werte.resize(n);
    for (size_t i = 0; i < n; ++i)
        d.werte[i] = static_cast<float>(0.6 * std::sin(0.013 * static_cast<double>(i)) *
                                        std::exp(-static_cast<double>(i % 45000) / 9000.0));
    for (int64_t k = 0; k < 64; ++k) {
        const int64_t p = k * static_cast<int64_t>(n) / 64;
        d.vorschlag.push_back(p);
        d.striche.push_back(k % 5 == 0 ? p + 200 : p);
        d.einsaetze.push_back({p + 30, 0.8f});
        d.einsaetze.push_back({p + static_cast<int64_t>(n) / 128, 0.4f});
    }
    return d;
}

std::unique_ptr<AppModell> modell() {
    anwendung();
    return std::make_unique<AppModell>(std::make_unique<OfflineTreiber>(), stillesUmfeld());
}

void BM_TaktstrichHuelle(benchmark::State& state) {
    auto m = modell();
    TaktstrichEditor editor(*m, 0);
    const TaktstrichDaten vorlage = sechzigSekunden();
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        TaktstrichDaten d = vorlage;
        state.ResumeTiming();
        const auto vorher = std::chrono::steady_clock::now();
        editor.zeigen(std::move(d));
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - vorher).count());
        benchmark::DoNotOptimize(editor.huelle().data());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["anteil_budget"] = ms[ms.size() / 2] / 10.0;
}

// range(0) = 1: every frame after a new size, so grid, envelope and onsets are
// drawn anew (what follows a load); 0: the redraw during a drag.
void BM_TaktstrichZeichnen(benchmark::State& state) {
    const bool neu = state.range(0) == 1;
    auto m = modell();
    TaktstrichEditor editor(*m, 0);
    editor.zeigen(sechzigSekunden());
    TaktstrichLeinwand leinwand(editor);
    leinwand.resize(860, 220);
    QImage ziel(860, 221, QImage::Format_ARGB32_Premultiplied);
    leinwand.render(&ziel);
    std::vector<double> ms;
    int bild = 0;
    for (auto _ : state) {
        if (neu) leinwand.resize(860, 220 + (++bild % 2));
        ziel.fill(Qt::transparent);
        const auto vorher = std::chrono::steady_clock::now();
        leinwand.render(&ziel);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - vorher).count());
        benchmark::DoNotOptimize(ziel.constBits());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
    state.counters["anteil_budget"] = ms[ms.size() / 2] / 4.0;
}

}  // namespace

BENCHMARK(BM_TaktstrichHuelle)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TaktstrichZeichnen)->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();
