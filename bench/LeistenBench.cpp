// Redraws of the window's bars and sliders, painted offscreen the way the
// window's backing store paints them: what repaints while nothing changes,
// what a slider drag repaints besides the slider, and the dancer's cost per
// redraw against its budget of 0.2 ms.

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTimer>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AnwendungsHilfen.h"
#include "BPMSchieber.h"
#include "Einstellungen.h"
#include "Exportleiste.h"
#include "Fussleiste.h"
#include "Kopfleiste.h"
#include "Pegelbalken.h"
#include "Spurkachel.h"
#include "Taenzer.h"
#include "Temposchieber.h"

namespace {

// Counts the paint events of every widget in the process.
class Malzaehler : public QObject {
public:
    Malzaehler() { qApp->installEventFilter(this); }
    ~Malzaehler() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint) return false;
        ++bilder[o];
        // Where it paints, in the coordinates of its window.
        if (auto* w = qobject_cast<QWidget*>(o)) {
            const QRegion r = static_cast<QPaintEvent*>(e)->region().translated(w->mapTo(w->window(), QPoint(0, 0)));
            if (!innerhalb.isEmpty() && !r.subtracted(innerhalb).isEmpty()) ++ausserhalb[o];
        }
        return false;
    }
    // Paints of `w` and everything inside it that `ausser` does not exclude.
    template <class Ausser>
    int64_t in(QWidget* w, Ausser ausser) const {
        int64_t n = 0;
        for (const auto& [o, zahl] : bilder) {
            auto* k = qobject_cast<QWidget*>(o);
            if (k && (k == w || w->isAncestorOf(k)) && !ausser(k)) n += zahl;
        }
        return n;
    }
    std::map<QObject*, int64_t> bilder;
    // Paints that reach beyond `innerhalb` (window coordinates), when set.
    QRegion innerhalb;
    std::map<QObject*, int64_t> ausserhalb;
};

// Two seconds of the event loop with the model ticking at 30 Hz and nothing
// changing: the header, the footer and the right-hand rack with the level
// bars and the dancer shown. Counters: paints per bar in those two seconds;
// only the level bars' and the dancer's timelines may paint, and they only
// when their picture changes.
void BM_LeistenInRuhe(benchmark::State& state) {
    OfflineTreiber* treiber = nullptr;
    auto m = offlineModell(&treiber);
    m->einfuehrungSchliessen();
    Einstellungen::fluoreszenz.schreiben(false);
    Kopfleiste kopf(*m);
    Fussleiste fuss(*m);
    Exportleiste rack(*m);
    kopf.setGeometry(0, 0, 1200, 60);
    fuss.setGeometry(0, 700, 1200, 60);
    rack.setGeometry(0, 60, 220, 640);
    for (QWidget* w : {static_cast<QWidget*>(&kopf), static_cast<QWidget*>(&fuss), static_cast<QWidget*>(&rack)})
        w->show();
    QCoreApplication::processEvents();
    QTimer tick;
    // The sound runs on, silent, as from a sound card.
    const std::vector<float> stille(1600, 0.0f);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        treiber->eingabe(stille);
        treiber->ausgabe(1600);
        m->tick();
    });
    tick.start(33);
    const auto keine = [](QWidget*) { return false; };
    const auto zeitleisten = [](QWidget* w) {
        return qobject_cast<Pegelbalken*>(w) != nullptr || qobject_cast<Taenzer*>(w) != nullptr;
    };
    for (auto _ : state) {
        // The first ticks publish the input's state; from then on nothing changes.
        QElapsedTimer anlauf;
        anlauf.start();
        while (anlauf.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        Malzaehler zaehler;
        QElapsedTimer uhr;
        uhr.start();
        while (uhr.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        state.counters["kopf"] = static_cast<double>(zaehler.in(&kopf, keine));
        state.counters["fuss_ohne_pegel"] = static_cast<double>(zaehler.in(&fuss, zeitleisten));
        state.counters["rack_ohne_taenzer"] = static_cast<double>(zaehler.in(&rack, zeitleisten));
        state.counters["pegel_und_taenzer"] =
            static_cast<double>(zaehler.in(&fuss, keine) + zaehler.in(&rack, keine) - zaehler.in(&fuss, zeitleisten) -
                                zaehler.in(&rack, zeitleisten));
    }
    Einstellungen::fluoreszenz.schreiben(true);
}
BENCHMARK(BM_LeistenInRuhe)->Iterations(1)->Unit(benchmark::kMillisecond);

// One drag step on the master tempo slider in the shown header, each a new
// tempo. The widgets under the slider paint the slider's rectangle with it
// (it is drawn on their plate); counter "ausserhalb": paints per step that
// reach beyond it and the tempo readout (which shows the new number).
void BM_BPMSchieberZiehen(benchmark::State& state) {
    auto m = offlineModell();
    m->einfuehrungSchliessen();
    m->bpmSetzen(120.0, "Test");
    Kopfleiste kopf(*m);
    kopf.setGeometry(0, 0, 1200, 60);
    kopf.show();
    QCoreApplication::processEvents();
    auto* schieber = kopf.findChild<BPMSchieber*>(QStringLiteral("bpmSchieber"));
    const auto senden = [&](QEvent::Type art, double x) {
        QMouseEvent e(art, QPointF(x, 11), schieber->mapToGlobal(QPointF(x, 11)), Qt::LeftButton,
                      art == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(schieber, &e);
    };
    senden(QEvent::MouseButtonPress, BPMSchieber::knopfX(120.0, 76));
    QCoreApplication::processEvents();
    Malzaehler zaehler;
    // The slider, and the tempo readout, which shows the new number.
    QWidget* anzeige = kopf.findChild<QWidget*>(QStringLiteral("bpm"));
    zaehler.innerhalb = QRegion(QRect(schieber->mapTo(&kopf, QPoint(0, 0)), schieber->size())) +
                        QRegion(QRect(anzeige->mapTo(&kopf, QPoint(0, 0)), anzeige->size()));
    double x = 10;
    for (auto _ : state) {
        x = x < 66 ? x + 1 : 10;
        senden(QEvent::MouseMove, x);
        QCoreApplication::processEvents();
    }
    senden(QEvent::MouseButtonRelease, x);
    int64_t draussen = 0;
    for (const auto& [o, n] : zaehler.ausserhalb) draussen += n;
    state.counters["ausserhalb"] = benchmark::Counter(static_cast<double>(draussen), benchmark::Counter::kAvgIterations);
    state.counters["schieber"] =
        benchmark::Counter(static_cast<double>(zaehler.bilder[schieber]), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BPMSchieberZiehen)->Unit(benchmark::kMicrosecond);

// One drag step on a track's tempo slider in the shown tile. Counter
// "ausserhalb": paints per step that reach beyond the slider's rectangle.
void BM_TemposchieberZiehen(benchmark::State& state) {
    auto m = offlineModell();
    m->einfuehrungSchliessen();
    m->tonmaschine().laden(0, std::vector<float>(96000, 0.1f), false);
    m->tick();
    Spurkachel kachel(*m, 0);
    kachel.setGeometry(Spurkachel::rahmen(QPointF(300, 300), 400));
    kachel.show();
    QCoreApplication::processEvents();
    auto* schieber = kachel.findChild<Temposchieber*>(QStringLiteral("tempo1"));
    const double oben = schieber->rahmen().top(), b = schieber->weg();
    const auto senden = [&](QEvent::Type art, double y) {
        QMouseEvent e(art, QPointF(17, oben + y), schieber->mapToGlobal(QPointF(17, oben + y)), Qt::LeftButton,
                      art == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(schieber, &e);
    };
    senden(QEvent::MouseButtonPress, b / 2);
    QCoreApplication::processEvents();
    Malzaehler zaehler;
    zaehler.innerhalb = QRect(schieber->mapTo(&kachel, QPoint(0, 0)), schieber->size());
    double y = 0;
    for (auto _ : state) {
        y = y < b ? y + 1 : 0;
        senden(QEvent::MouseMove, y);
        QCoreApplication::processEvents();
    }
    senden(QEvent::MouseButtonRelease, y);
    int64_t draussen = 0;
    for (const auto& [o, n] : zaehler.ausserhalb) draussen += n;
    state.counters["ausserhalb"] = benchmark::Counter(static_cast<double>(draussen), benchmark::Counter::kAvgIterations);
    state.counters["schieber"] =
        benchmark::Counter(static_cast<double>(zaehler.bilder[schieber]), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TemposchieberZiehen)->Unit(benchmark::kMicrosecond);

// One redraw of the 64 × 80 dancer on a new beat. Counter "budget": the
// time per redraw as a share of 0.2 ms (below 1 keeps the budget).
void BM_Taenzer(benchmark::State& state) {
    anwendung();
    Taenzer t;
    t.resize(64, 80);
    t.show();
    QCoreApplication::processEvents();
    int64_t schlag = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        t.setzen(++schlag, 0.0, true);
        t.repaint();
    }
    const double sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["budget"] = sekunden / static_cast<double>(state.iterations()) / 0.2e-3;
}
BENCHMARK(BM_Taenzer)->Unit(benchmark::kMicrosecond);

}  // namespace
