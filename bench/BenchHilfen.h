#pragma once
// Helpers for reporting benchmark results as real-time factors.

#include <benchmark/benchmark.h>

#include <cstdint>

// Marks `sekundenAudio` of audio handled per iteration; the report shows
// "echtzeit" = seconds of audio per second of wall time.
inline void echtzeitFaktor(benchmark::State& state, double sekundenAudio) {
    state.counters["echtzeit"] = benchmark::Counter(
        sekundenAudio * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
