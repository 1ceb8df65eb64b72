#include <chrono>
#include <cstdint>
#include <vector>

#include "BenchHilfen.h"
#include "Metronom.h"
#include "Schleifenverbund.h"
#include "SpurHilfen.h"

namespace {

constexpr double kRate = 48000.0;
constexpr int64_t kBlock = 512;

// Four loops of 8, 6, 4 and 2 s at 120 BPM play at their recorded speed;
// the 2 s loop is the main loop, so the 8 s clock loop holds four bars and
// the bar position needs a division. Track 4 waits for the bar.
void einrichten(Schleifenverbund& v) {
    v.tempoSetzen(120.0);
    for (int64_t i = 0; i < 4; ++i) {
        v.spur(i).setzeInhalt(SpurHilfen::rauschen(static_cast<int64_t>((8.0 - 2.0 * static_cast<double>(i)) * kRate), 11u + static_cast<uint32_t>(i)));
        v.spur(i).aufnahmeTempoSetzen(120.0);
    }
    v.hauptSetzen(static_cast<int64_t>(2.0 * kRate));
    v.klick(4);
}

// The host's per-sample work on the tracks: every track plays once.
inline float spurenSchritt(Schleifenverbund& v) {
    float summe = 0.0f;
    for (int64_t i = 0; i < v.anzahl(); ++i) summe += v.spur(i).naechsterWert();
    return summe;
}

// The waiting track starts at a bar line; arm it again so it keeps waiting.
inline void wiederWarten(Schleifenverbund& v) {
    if (v.wartende() > 0) return;
    v.loeschen(4);
    v.klick(4);
}

}  // namespace

// The group's per-sample step against the tracks' own cost, in one run:
// each iteration plays three blocks on the same tracks, timed separately:
// the tracks alone, the group's step before them, and the group's step fed
// with the metronome's beat test as the host does it. The counters give
// nanoseconds per sample: the tracks' own cost and what each variant adds.
static void BM_VerbundSchrittGegenSpuren(benchmark::State& state) {
    Schleifenverbund v(5, kRate, 10.0);
    Metronom metronom(kRate);
    einrichten(v);
    int64_t zaehler = 0;
    double spuren = 0.0;
    double verbund = 0.0;
    double mitSchlag = 0.0;
    using Uhr = std::chrono::steady_clock;
    const auto ns = [](Uhr::duration d) { return std::chrono::duration<double, std::nano>(d).count(); };
    for (auto _ : state) {
        float a = 0.0f;
        const auto t0 = Uhr::now();
        for (int64_t s = 0; s < kBlock; ++s) a += spurenSchritt(v);
        const auto t1 = Uhr::now();
        for (int64_t s = 0; s < kBlock; ++s) {
            v.nachAbtastwert(false);
            a += spurenSchritt(v);
        }
        const auto t2 = Uhr::now();
        for (int64_t s = 0; s < kBlock; ++s) {
            v.nachAbtastwert(metronom.schlag(zaehler).has_value());
            a += spurenSchritt(v);
            ++zaehler;
        }
        const auto t3 = Uhr::now();
        benchmark::DoNotOptimize(a);
        spuren += ns(t1 - t0);
        verbund += ns(t2 - t1);
        mitSchlag += ns(t3 - t2);
        wiederWarten(v);
    }
    const double n = static_cast<double>(state.iterations()) * static_cast<double>(kBlock);
    state.counters["ns_Spuren"] = spuren / n;
    state.counters["ns_Verbund"] = (verbund - spuren) / n;
    state.counters["ns_VerbundMitSchlag"] = (mitSchlag - spuren) / n;
    echtzeitFaktor(state, 3.0 * static_cast<double>(kBlock) / kRate);
}
BENCHMARK(BM_VerbundSchrittGegenSpuren)->MinTime(2.0);
