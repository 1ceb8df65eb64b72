#pragma once
// The scene data of the camouflage effect ("Tarnfeld"): what one analysed
// live picture gives the effect (the person in several softened forms, a
// height relief, the background behind the person, the person's pixels),
// and the thin glowing arcs drawn over the person every frame of the engage
// and of a glitch.
//
// Threads: `vorbereiten` runs on the live queue "vw-live" and touches only
// its arguments (the plate snapshot is a copy). `boegen` runs on the render
// thread and advances the generator it is given, which only that thread uses.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "VwFeld.h"
#include "VwPlatte.h"
#include "VwZufall.h"

namespace VwpSzenendaten {

struct Daten {
    std::vector<std::uint8_t> person;  // b × h bytes, 1 where the person is
    // Four channels: soft outer alpha (0…1), height relief, soft inner alpha
    // (0…1), the person mask (0 or 1).
    VwFeld t1;
    VwFeld hg;  // the background behind the person, R G B 0…255
    std::vector<std::pair<int, int>> punkte;  // (x, y) of every person pixel, row by row
};

// Mask bytes above this are person.
inline constexpr std::uint8_t kSzenenPersonSchwelle = 110;

// The data of one live picture (b × h × 3 RGB bytes) with its person mask
// (b × h bytes 0…255) and, when there is one, the shared plate's snapshot.
Daten vorbereiten(const std::vector<std::uint8_t>& rgb, int b, int h, const std::vector<std::uint8_t>& maske,
                  const std::optional<VwPlatte::Stand>& platte);

// The widening window of the outer mask at width b: 3 below 270, else b / 90.
int weitenFenster(int b);

// A b × h field of `anzahl` arcs over the person, each starting at a person
// pixel (near row `nahe` when some lie within 0.05 h of it) and wandering
// 3 to 6 random steps; antialiased strokes of width 1, blurred at sigma 0.8
// and brightened by 1.6. No person pixels: zeros, and no draw is made.
VwFeld boegen(const Daten& d, int b, int h, int anzahl, std::optional<double> nahe, VwZufall& zufall);

// The parts, open for tests.
namespace intern {

// Strokes the polyline (pixel centres as given, top-down, width 1, butt
// ends, antialiased by 4 × 4 samples a pixel) over `feld` (one channel,
// values 0…1) in grey 1: each pixel becomes c + (1 − c) × value for its
// covered share c. Points may lie outside; the picture clips.
void strich(VwFeld& feld, const std::vector<std::pair<float, float>>& punkte);

}  // namespace intern

}  // namespace VwpSzenendaten
