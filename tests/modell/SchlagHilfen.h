#pragma once
// Drum loops with known beats for the model's beat edits, and a started
// model without start tempo and start records.

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../kern/Testsignale.h"
#include "ModellHilfen.h"

namespace schlag {

// `schlaege` even clicks over `laenge` samples, each `spaet` samples late.
inline std::vector<float> trommel(int64_t laenge, int64_t schlaege, int64_t spaet = 0, float staerke = 0.8f) {
    std::vector<int64_t> stellen;
    for (int64_t k = 0; k < schlaege; ++k)
        stellen.push_back(static_cast<int64_t>(std::llround(static_cast<double>(k * laenge) / static_cast<double>(schlaege))) + spaet);
    return Testsignal::klicks(laenge, stellen, staerke);
}

inline std::unique_ptr<modell::Aufbau> gestartet(double rate = 48000.0, std::map<std::string, std::string> env = {},
                                                 bool startTempo = false) {
    if (!startTempo) env.emplace("VINDORA_OHNE_STARTTEMPO", "1");
    env.emplace("VINDORA_STARTPLATTEN", "0");
    auto a = std::make_unique<modell::Aufbau>(rate, std::move(env));
    a->starten();
    a->m->einfuehrungSchliessen();
    return a;
}

// A loop that plays on track `i`, mirrored into the model by a tick.
inline void spielt(modell::Aufbau& a, int64_t i, const std::vector<float>& werte) {
    a.m->tonmaschine().laden(i, werte, false);
    a.m->tick();
}

inline std::vector<float> inhalt(modell::Aufbau& a, int64_t i) { return a.m->tonmaschine().abtastwerte(i).werte; }

}  // namespace schlag
