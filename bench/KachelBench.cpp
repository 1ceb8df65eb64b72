// Redraw costs of the track tile and the rotary knob, painted offscreen the
// way the window's backing store paints them.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "AnwendungsHilfen.h"
#include "Drehregler.h"
#include "Einstellungen.h"
#include "Spurkachel.h"

namespace {

// One beat-pulse redraw of a shown tile through the window's backing store:
// its background with the pulse and every control on it (the turntable's
// place is empty here; the turntable paints on its own schedule). Arg: the
// tile's side.
void BM_KachelPuls(benchmark::State& state) {
    auto m = offlineModell();
    Einstellungen::kachelPuls.schreiben(true);
    Spurkachel kachel(*m, 0);
    kachel.setGeometry(Spurkachel::rahmen(QPointF(300, 300), static_cast<double>(state.range(0))));
    kachel.show();
    QCoreApplication::processEvents();
    const QRect bereich = kachel.quadrat().toAlignedRect();
    double puls = 1.0;
    for (auto _ : state) {
        puls = puls > 0.05 ? puls * 0.9 : 1.0;
        m->live().schlagPuls = puls;
        kachel.repaint(bereich);
    }
    Einstellungen::kachelPuls.schreiben(false);
}
BENCHMARK(BM_KachelPuls)->Arg(400)->Arg(344)->Unit(benchmark::kMicrosecond);

// One redraw of a shown knob whose value changed (normal and compact size).
void BM_Drehregler(benchmark::State& state) {
    anwendung();
    const double d = static_cast<double>(state.range(0));
    Drehregler knopf(QStringLiteral("Filter"), QColor(240, 160, 60), false, true, d == 44 ? 58 : 44, d);
    knopf.show();
    QCoreApplication::processEvents();
    float wert = 0.0f;
    for (auto _ : state) {
        wert = wert < 1.0f ? wert + 0.01f : 0.0f;
        knopf.wertSetzen(wert);
        knopf.repaint();
    }
}
BENCHMARK(BM_Drehregler)->Arg(44)->Arg(34)->Unit(benchmark::kMicrosecond);

}  // namespace
