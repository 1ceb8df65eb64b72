// Beat analysis, ring displays and key estimate on a fixed 60 s drum loop.

#include <cmath>
#include <numbers>
#include <vector>

#include "BenchHilfen.h"
#include "Darstellung.h"
#include "Quantisierung.h"
#include "Schlaganalyse.h"
#include "Schlagraster.h"
#include "Tonart.h"

namespace {

// Burst lengths, the noise decay constants and the 150-sample jitter below are plain sample
// counts, so another rate changes their duration, while the step grid and the pitches follow it.
constexpr double kRate = 48000;
constexpr double kSekunden = 60;

// 120 BPM: kick on 1 and 3, snare on 2 and 4, hi-hat on every eighth, a
// ghost note now and then, slightly off the grid; a bass line underneath.
const std::vector<float>& schlagzeug() {
    // Built once, on the first call, and shared by reference afterwards. Every benchmark calls
    // this before its timed loop, so the synthesis of 2,880,000 samples is not measured.
    static const std::vector<float> werte = [] {
        const int64_t n = static_cast<int64_t>(kRate * kSekunden);
        std::vector<float> w(static_cast<size_t>(n), 0.0f);
        uint32_t saat = 2024;
        const auto zufall = [&] {
            // Unsigned wrap-around is intended. The shift leaves 24 bits, which a float holds
            // exactly, so the result lies in [-1, 1). The fixed seed makes the loop identical in
            // every run.
            saat = saat * 1664525u + 1013904223u;
            return static_cast<float>(saat >> 8) / 8388608.0f - 1.0f;
        };
        // Adds onto what is already there, so overlapping hits mix, and cuts a hit off at the end
        // of the buffer. `start` must not be negative, because only the upper end is checked.
        const auto schlag = [&](int64_t start, int64_t dauer, auto quelle) {
            for (int64_t i = 0; i < dauer && start + i < n; ++i) w[static_cast<size_t>(start + i)] += quelle(i);
        };
        // 48000 * 60 / 120 / 4 = 6000 samples per sixteenth, giving 480 steps or 30 bars of 16.
        const int64_t sechzehntel = static_cast<int64_t>(kRate * 60 / 120 / 4);
        for (int64_t k = 0; k * sechzehntel < n; ++k) {
            // The jitter is at most 150 samples, about 3 ms. The noise hits draw from the same
            // generator, so changing a hit's length also moves the later steps.
            const int64_t t = k * sechzehntel + static_cast<int64_t>(150 * zufall());
            const int64_t inTakt = k % 16;
            // Only step 0 can start before the buffer. With this seed its first draw is about
            // -0.96, so t is -143 and the opening kick and hi-hat are left out.
            if (t < 0) continue;
            if (inTakt == 0 || inTakt == 8)
                schlag(t, 9600, [&](int64_t i) {
                    const double s = static_cast<double>(i) / kRate;
                    // The factor in the sine falls from 145 towards 55 while the level decays to
                    // about 3 % after the 9600 samples (0.2 s), so the cut-off end is barely a
                    // step.
                    return 0.9f * static_cast<float>(std::exp(-s * 18) * std::sin(2 * std::numbers::pi * (55 + 90 * std::exp(-s * 40)) * s));
                });
            if (inTakt == 4 || inTakt == 12)
                schlag(t, 7200, [&](int64_t i) { return 0.6f * std::exp(-static_cast<float>(i) / 1500.0f) * zufall(); });
            // Ghost notes need an odd k with k % 7 == 3, so they come every 14 steps (3, 17, 31,
            // ...) and wander through the 16-step bar.
            if (k % 2 == 0)
                schlag(t, 2400, [&](int64_t i) { return 0.25f * std::exp(-static_cast<float>(i) / 300.0f) * zufall(); });
            else if (k % 7 == 3)
                schlag(t, 1200, [&](int64_t i) { return 0.12f * std::exp(-static_cast<float>(i) / 200.0f) * zufall(); });
        }
        const double toene[] = {110, 110, 146.83, 130.81};
        for (int64_t i = 0; i < n; ++i) {
            const double s = static_cast<double>(i) / kRate;
            // One tone per 2 s bar, repeating after 8 s: sample 200000 gives 200000 / 96000 = 2,
            // hence 146.83 Hz.
            const double f = toene[static_cast<size_t>(i / static_cast<int64_t>(kRate * 2)) % 4];
            w[static_cast<size_t>(i)] += 0.15f * static_cast<float>(std::sin(2 * std::numbers::pi * f * s));
        }
        return w;
    }();
    return werte;
}

void BM_EinsaetzeAutoslice(benchmark::State& state) {
    const auto& w = schlagzeug();
    const auto feinheit = Schlaganalyse::Feinheit::autoslice(0.5);
    size_t anzahl = 0;
    for (auto _ : state) anzahl = Schlaganalyse::einsaetze(w, kRate, feinheit).size();
    state.counters["einsaetze"] = static_cast<double>(anzahl);
    echtzeitFaktor(state, kSekunden);
}

void BM_EinsaetzeStandard(benchmark::State& state) {
    const auto& w = schlagzeug();
    for (auto _ : state) benchmark::DoNotOptimize(Schlaganalyse::einsaetze(w, kRate, Schlaganalyse::Feinheit::standard));
    echtzeitFaktor(state, kSekunden);
}

// The autoslice call: detection included, plan only.
void BM_QuantisierenMitErkennung(benchmark::State& state) {
    const auto& w = schlagzeug();
    const auto feinheit = Schlaganalyse::Feinheit::autoslice(0.5);
    int64_t verschoben = 0;
    for (auto _ : state)
        verschoben = Schlaganalyse::quantisieren(w, kRate, 120, 4, 0.5, feinheit, true, 4, std::nullopt, std::nullopt, true)
                         .verschoben;
    state.counters["verschoben"] = static_cast<double>(verschoben);
    echtzeitFaktor(state, kSekunden);
}

// Differs from the previous benchmark in three arguments (both flags and the 4), so the gap
// between the timings cannot be put down to one of them.
void BM_QuantisierenGerendert(benchmark::State& state) {
    const auto& w = schlagzeug();
    const auto feinheit = Schlaganalyse::Feinheit::autoslice(0.5);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Schlaganalyse::quantisieren(w, kRate, 120, 4, 0.5, feinheit, false, std::nullopt, std::nullopt, std::nullopt, false));
    echtzeitFaktor(state, kSekunden);
}

void BM_TempoAusAudio(benchmark::State& state) {
    const auto& w = schlagzeug();
    double bpm = 0;
    // A missing tempo becomes 0, so a "bpm" counter of 0 means that none was found.
    for (auto _ : state) bpm = Schlaganalyse::tempo(w, kRate).value_or(0);
    state.counters["bpm"] = bpm;
    echtzeitFaktor(state, kSekunden);
}

// The same on the first 8 s (16 beats), where a tempo is found; the 60 s
// loop holds more beats than the candidates allow, so it yields none.
void BM_TempoAusAudio8s(benchmark::State& state) {
    // A view of the first 384,000 samples without a copy; it stays valid because the loop is
    // static.
    const std::span<const float> w = std::span<const float>(schlagzeug()).first(static_cast<size_t>(8 * kRate));
    double bpm = 0;
    for (auto _ : state) bpm = Schlaganalyse::tempo(w, kRate).value_or(0);
    state.counters["bpm"] = bpm;
    // Must match the 8 s view; kSekunden here would overstate the factor 7.5 times.
    echtzeitFaktor(state, 8);
}

void BM_Tonart(benchmark::State& state) {
    const auto& w = schlagzeug();
    for (auto _ : state) benchmark::DoNotOptimize(Tonart::schaetzen(w, kRate));
    echtzeitFaktor(state, kSekunden);
}

// The ring types need no common base, only a const `berechne` taking these arguments.
template <class Ring>
void BM_Ring(benchmark::State& state, const Ring& ring) {
    const auto& w = schlagzeug();
    for (auto _ : state) benchmark::DoNotOptimize(ring.berechne(w, kRate, 360));
    echtzeitFaktor(state, kSekunden);
}

}  // namespace

BENCHMARK(BM_EinsaetzeAutoslice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EinsaetzeStandard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuantisierenMitErkennung)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuantisierenGerendert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TempoAusAudio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TempoAusAudio8s)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tonart)->Unit(benchmark::kMillisecond);
// The ring is a temporary made for each run before the timed loop starts, so its construction is
// not measured.
BENCHMARK_CAPTURE(BM_Ring, Wellenform, Wellenformring())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ring, Spektrum, Spektralring(24, 1024, 60, 12000, 60))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ring, Farbwelle, Farbwellenring())->Unit(benchmark::kMillisecond);
