// The middle column's panels, painted offscreen the way the window's backing
// store paints them: one redraw of the fluorescent meter with a moving level
// (budget 0.3 ms, a 60 Hz frame's share) and of the light organ's three
// lamps as they flash (budget 0.5 ms); and the whole main window for ten
// seconds with four playing tracks, the meter and the light organ, its
// process time against 40 % of one core.
// Counter "budget": the time per redraw as a share of the budget (below 1
// keeps it).

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <ctime>
#include <cmath>

#include "AnwendungsHilfen.h"
#include "Einstellungen.h"
#include "FluoreszenzPanel.h"
#include "Hauptansicht.h"
#include "LampenStand.h"
#include "Lichtorgel.h"

namespace {

void BM_Pegelanzeige(benchmark::State& state) {
    OfflineTreiber* treiber = nullptr;
    auto m = offlineModell(&treiber);
    m->einfuehrungSchliessen();
    FluoreszenzPanel panel(*m);
    panel.aktivEinSetzen(true);
    panel.resize(420, 74);
    panel.show();
    QCoreApplication::processEvents();
    int64_t i = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Both rows move and a peak is held in the over-range cells.
        const double t = static_cast<double>(++i) * 0.1;
        m->live().vu = {-12 + 12 * std::sin(t), -20 + 10 * std::cos(t), 4, 1};
        panel.takt();
        panel.anzeige()->repaint();
    }
    const double sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["budget"] = sekunden / static_cast<double>(state.iterations()) / 0.3e-3;
}
BENCHMARK(BM_Pegelanzeige)->Unit(benchmark::kMicrosecond);

void BM_Lichtorgel(benchmark::State& state) {
    anwendung();
    LampenStand stand;
    Lichtorgel orgel(stand);
    orgel.resize(460, 150);
    orgel.show();
    QCoreApplication::processEvents();
    int64_t i = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const double t = static_cast<double>(++i) * 0.3;
        const float hell[3] = {static_cast<float>(0.5 + 0.5 * std::sin(t)), static_cast<float>(0.5 + 0.5 * std::cos(t)),
                               static_cast<float>(0.5 + 0.5 * std::sin(2 * t))};
        stand.setzen(hell);
        orgel.repaint();
    }
    const double sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["budget"] = sekunden / static_cast<double>(state.iterations()) / 0.5e-3;
}
BENCHMARK(BM_Lichtorgel)->Unit(benchmark::kMicrosecond);

double prozessSekunden() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The window as the player sees it: the model ticks at 30 Hz on a timer and
// renders 1600 frames of sound each tick, the views run their own
// timelines. Counters: "kern", the process time as a share of one core, and
// "budget", that share against 0.4 (below 1 keeps it).
void BM_HauptfensterSpielt(benchmark::State& state) {
    anwendung();
    // Arg 1: with meter and light organ; arg 0: without, the peer; arg 2: the
    // model and the sound alone, hidden window.
    Einstellungen::fluoreszenz.schreiben(state.range(0) != 0);
    Einstellungen::lichtorgel.schreiben(state.range(0) != 0);
    auto t = std::make_unique<OfflineTreiber>();
    OfflineTreiber* treiber = t.get();
    AppModell::Umfeld u = stillesUmfeld();
    u.umgebung = [](std::string_view n) -> std::optional<std::string> {
        if (n == "VINDORA_OHNE_STARTTEMPO") return std::string("1");
        return std::nullopt;
    };
    const auto beginn = std::chrono::steady_clock::now();
    u.uhr = [beginn] { return 1000.0 + std::chrono::duration<double>(std::chrono::steady_clock::now() - beginn).count(); };
    auto m = std::make_unique<AppModell>(std::move(t), std::move(u));
    m->starten();
    QCoreApplication::processEvents();
    m->einfuehrungSchliessen();
    // Four loops with bass, mids and highs, so every lamp and both meter
    // rows move.
    for (int64_t spur = 0; spur < 4; ++spur) {
        std::vector<float> werte(96000);
        const double f = 60.0 * std::pow(4.0, static_cast<double>(spur));
        for (size_t i = 0; i < werte.size(); ++i) {
            const double s = static_cast<double>(i) / 48000.0;
            werte[i] = static_cast<float>(0.3 * std::sin(2 * M_PI * f * s) * (std::fmod(s, 0.5) < 0.25 ? 1 : 0.2));
        }
        m->tonmaschine().laden(spur, werte, false);
    }
    m->tick();
    Startwache wache;
    Hauptansicht ansicht(*m, Hauptansicht::Umfeld{{}, [] { return false; }, &wache});
    ansicht.resize(1400, 900);
    if (state.range(0) != 2) ansicht.show();
    QCoreApplication::processEvents();
    QTimer takt;
    takt.setTimerType(Qt::PreciseTimer);
    takt.setInterval(33);
    QObject::connect(&takt, &QTimer::timeout, [&] {
        treiber->ausgabe(1600);
        m->tick();
    });
    for (auto _ : state) {
        takt.start();
        const double vorher = prozessSekunden();
        const auto start = std::chrono::steady_clock::now();
        QEventLoop schleife;
        QTimer::singleShot(10000, &schleife, &QEventLoop::quit);
        schleife.exec();
        const double wand = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        takt.stop();
        const double anteil = (prozessSekunden() - vorher) / wand;
        state.counters["kern"] = anteil;
        state.counters["budget"] = anteil / 0.4;
    }
    Einstellungen::fluoreszenz.schreiben(true);
}
BENCHMARK(BM_HauptfensterSpielt)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
