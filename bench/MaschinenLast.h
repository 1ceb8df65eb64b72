#pragma once
// The host under a player's load, for the benchmarks and the xrun tool.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "OfflineTreiber.h"
#include "SpurHilfen.h"
#include "Tonmaschine.h"

namespace last {

// Five tracks of `sekunden` playing on the started host `m`: two
// time-stretched, one through a slice plan, reverb on two, delay on one,
// every DJ filter on, the crossfader off centre.
inline void fuenfSpuren(Tonmaschine& m, double rate, double sekunden) {
    m.tempoSetzen(120.0, std::nullopt);
    const auto l = static_cast<int64_t>(sekunden * rate);
    for (int64_t i = 0; i < 5; ++i) m.laden(i, SpurHilfen::rauschen(l, static_cast<uint32_t>(i + 1)), false);
    m.tempoFaktorSetzen(0, 1.3);
    m.tempoFaktorSetzen(1, 0.8);
    m.schnittplanSetzen(2, SpurHilfen::gemischterPlan(l, 256));
    m.tempoFaktorSetzen(2, 1.2);
    m.effektArtSetzen(1, EffektArt::hall);
    m.effektArtSetzen(3, EffektArt::hall);
    for (int64_t i : {1, 3, 4}) m.effektAnteilSetzen(i, 0.4f);
    for (int64_t i = 0; i < 5; ++i) m.filter(i, i % 2 == 0 ? 0.4 : -0.4);
    m.crossfader(0.2, Crossfader::Kurve::mittel);
}

// One stereo input block of quiet noise (the right channel the left
// inverted) into `links` and `rechts`, fed to the driver's input.
inline void eingangsBlock(OfflineTreiber& treiber, double rate, std::vector<float>& links, std::vector<float>& rechts,
                          uint32_t& x) {
    for (size_t i = 0; i < links.size(); ++i) {
        x = x * 1664525u + 1013904223u;
        links[i] = static_cast<float>(x >> 8) / 16777216.0f * 0.2f - 0.1f;
        rechts[i] = -links[i];
    }
    const std::span<const float> kanaele[] = {links, rechts};
    treiber.eingabeBlock(kanaele, rate);
}

}  // namespace last
