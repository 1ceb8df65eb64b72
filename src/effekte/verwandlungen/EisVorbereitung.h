#pragma once
// The once-per-scene preparation of "Eis & Zerspringen": frost timing, the
// refracting ice colour, frost layer, crack lines and crack timing as four
// RGBA fields; the person cut into shards along ragged Voronoi cells, each
// with its launch, spin and resting row, painted into a colour atlas and an
// edge-gradient atlas; and the ice dust that bursts from the cracks. All of
// it comes from one generator with a fixed state, drawn in a fixed order, so
// the same scene always freezes and shatters the same way.
//
// Threads: pure functions on value records, run on the analysis queue
// ("vw-analyse"); nothing is shared.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "VwFeld.h"
#include "VwVorbereiten.h"
#include "VwZufall.h"

namespace EisVorbereitung {

using Vier4 = std::array<float, 4>;

// One shard of the frozen person.
struct Scherbe {
    std::array<int, 4> box{};        // x0, y0, x1, y1 (x1, y1 one past the last column and row)
    std::array<float, 2> mitte{};    // centroid of its pixels
    std::array<float, 2> tempo{};    // launch velocity in px/s, y down
    float dreh = 0.0f;               // spin in rad/s
    float tiefe = 0.0f;              // depth wobble factor
    float phase = 0.0f;              // glint phase 0..2 pi
    float ruhe = 0.0f;               // row where its centre comes to rest
    std::array<int, 2> atlas{};      // top-left of its patch in the atlases
};

// The prepared ice of one scene.
struct Zusatz : VwZusatz {
    VwFeld t1;  // ice colour, frost arrival time
    VwFeld t2;  // cracked ice colour, crack arrival time
    VwFeld t3;  // frost colour, frost clarity weight
    VwFeld t4;  // fine crack, broad crack glow, soft person mask, 0
    std::vector<Scherbe> scherben;
    VwFeld atlasA;  // 1024 x H x 4, premultiplied colour and alpha
    VwFeld atlasG;  // 1024 x H x 4, edge gradient x, y, 0, 0
    std::vector<Vier4> staub0;  // start x, y, velocity x, y
    std::vector<Vier4> staub1;  // lifetime, brightness, 0, 0
    std::array<float, 2> aufprall{};
    float schwere = 0.0f;  // px/s^2
};

// The generator's fixed starting state.
inline constexpr std::uint64_t kSaatZustand = 0x9A27D546496605FCull;
// The stored light direction (not normalised).
inline constexpr std::array<float, 3> licht{-0.35f, -0.55f, 0.76f};
// Width of the atlases.
inline constexpr int kEisAtlasBreite = 1024;

// Zero-mean noise of about unit spread: normal values blurred with the
// sigmas and divided by their spread (+1e-6).
VwFeld rauschen(VwZufall& z, int b, int h, float sigmaX, std::optional<float> sigmaY = std::nullopt);

// A normal field reserved now and drawn later, possibly on another thread:
// `ziehen` gives exactly what `z.normalFeld(b, h)` would have given at
// `vormerken`, which leaves z as that call would have.
struct Ziehung {
    VwZufall start;
    int b = 0, h = 0;
    VwFeld ziehen() const;
};
Ziehung vormerken(VwZufall& z, int b, int h);

// The whole preparation of a scene (the noise fields are drawn and blurred
// side by side on worker threads; the result is the same as drawn in turn).
Zusatz planen(const VwVorbereitung& v);

// The ice composite of every pixel at time t (b x h x 3, 0..255, unrounded);
// the GPU ice pass computes the same.
VwFeld eisCPU(float t, const VwFeld& t1, const VwFeld& t2, const VwFeld& t3, const VwFeld& t4,
              const std::vector<std::uint8_t>& szene);

// An anti-aliased stroke between the pixel centres of (x0, y0) and (x1, y1)
// composited over a one-channel field with the given value and width.
void linie(VwFeld& bild, int x0, int y0, int x1, int y1, float breite, float wert);

// Atlas positions for patches of the given sizes (w + 2, hb + 2) packed in
// rows of width 1024 with two empty pixels between patches; also the height.
struct Packung {
    std::vector<std::array<int, 2>> orte;
    int hoehe = 1;
};
Packung packen(const std::vector<std::array<int, 2>>& boxGroessen);

}  // namespace EisVorbereitung
