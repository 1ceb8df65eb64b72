// Contour laboratory: one 256-bin histogram per equalisation tile over the
// padded grid (extra = (tile width, tile height, aw, ah)); positions beyond
// the picture read it reflected without repeating the edge.
#include "gmKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D grauRoh;
layout(std430, binding = 1) buffer Histo { uint histo[]; };

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    ivec2 n = textureSize(grauRoh, 0);
    ivec2 q = ivec2(gmSpiegel101(p.x, n.x), gmSpiegel101(p.y, n.y));
    int v = clamp(int(texelFetch(grauRoh, q, 0).r), 0, 255);
    ivec2 kachel = min(p / max(ivec2(u.extra.xy), ivec2(1)), ivec2(7));
    atomicAdd(histo[256 * (kachel.y * 8 + kachel.x) + v], 1u);
}
