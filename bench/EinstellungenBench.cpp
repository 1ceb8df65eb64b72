// One settings read through the facade (one store object per thread)
// against the same read through a store object opened for it, as every read
// did before: the tick and each scratch movement read settings.

#include <QSettings>

#include "AnwendungsHilfen.h"
#include "BenchHilfen.h"
#include "Einstellungen.h"

namespace {

void BM_EinstellungLesen(benchmark::State& state) {
    anwendung();
    Einstellungen::scratchEmpfindlichkeit.schreiben(1.5);
    for (auto _ : state) benchmark::DoNotOptimize(Einstellungen::scratchEmpfindlichkeit.lesen());
}
BENCHMARK(BM_EinstellungLesen);

// The peer: a store object opened for each read.
void BM_EinstellungLesenJeObjekt(benchmark::State& state) {
    anwendung();
    Einstellungen::scratchEmpfindlichkeit.schreiben(1.5);
    for (auto _ : state) {
        QSettings s(QStringLiteral("Vindora"), QStringLiteral("Vindora"));
        benchmark::DoNotOptimize(s.value(QStringLiteral("scratchEmpfindlichkeit")));
    }
}
BENCHMARK(BM_EinstellungLesenJeObjekt);

}  // namespace
