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

#include <malloc.h>

#include <fstream>
#include <string>

// The peak resident memory from now on, in MB above what the process held
// at the start: the kernel's high-water mark (VmHWM) is reset through
// /proc/self/clear_refs, after freed memory went back to the system (else
// a case could reuse what an earlier one left resident). Linux only; -1
// when the files cannot be used.
class Speicherspitze {
public:
    Speicherspitze() {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        anfang_ = wert("VmRSS:");
    }
    double mb() const {
        const double spitze = wert("VmHWM:");
        return spitze < 0 || anfang_ < 0 ? -1.0 : (spitze - anfang_) / 1024.0;
    }

private:
    static double wert(const std::string& name) {
        std::ifstream f("/proc/self/status");
        std::string zeile;
        while (std::getline(f, zeile))
            if (zeile.compare(0, name.size(), name) == 0) return std::stod(zeile.substr(name.size()));
        return -1.0;
    }
    double anfang_ = -1.0;
};
