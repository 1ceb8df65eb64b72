#pragma once
// The per-frame CPU side of "Eis & Zerspringen": the looping timeline
// (forward 6.8 s, end held 2 s, backward 6.8 s, intact picture held 1.5 s),
// the motion of a shard after the burst (flight, landing on its resting row,
// sliding, decaying hops) and the five float4 a drawn shard hands the shard
// kernel. Pure functions; the render thread calls them once per frame.

#include <array>
#include <cstdint>
#include <vector>

#include "EisVorbereitung.h"

namespace EisZeitplan {

using Vier4 = std::array<float, 4>;

// Effect time L (0 .. 6.8) and the fade-in of the effect over the scene.
struct Punkt {
    double L = 0.0;
    double reveal = 0.0;
};
Punkt zeitplan(double t);

// The moment of the burst on the effect time.
inline constexpr float bruch = 3.6f;

// Centre x, y and angle of a shard tau seconds after the burst.
std::array<float, 3> pose(const EisVorbereitung::Scherbe& s, float tau, float g);

// The records of the shards drawn at tau on a b x h scene, five float4 each
// (inverse map, top-left and light, atlas, cover box, glint); shards whose
// cover box misses the picture are left out.
std::vector<Vier4> bruchstuecke(const std::vector<EisVorbereitung::Scherbe>& scherben, float tau, float g, int b,
                                int h);

// Side of the square tiles the shard pass works in (its work-group size).
inline constexpr int kachel = 16;

// For the tiles of a b x h picture, the drawn shards (indices into the
// records, ascending) whose cover box meets the tile, so that a tile of the
// shard pass loops over its few shards only: {tiles across, tiles down,
// T + 1 offsets into this list (tile t's shards are [off t, off t+1)), the
// indices}. The picture is the same as looping over every shard.
std::vector<std::int32_t> kacheln(const std::vector<Vier4>& stuecke, int b, int h);

}  // namespace EisZeitplan
