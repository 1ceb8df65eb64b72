#pragma once
// The per-frame CPU side of "Eis & Zerspringen": the looping timeline
// (forward 6.8 s, end held 2 s, backward 6.8 s, intact picture held 1.5 s),
// the motion of a shard after the burst (flight, landing on its resting row,
// sliding, decaying hops) and the five float4 a drawn shard hands the shard
// kernel. Pure functions; the render thread calls them once per frame.

#include <array>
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

}  // namespace EisZeitplan
