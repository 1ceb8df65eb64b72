// Contour laboratory: one jump-flooding step (extra.x = step): a cell takes
// the seed of a neighbour `step` away that lies strictly nearer in the
// chamfer measure; neighbours outside the grid or without a seed are skipped.
#include "gmkMass.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D von;
layout(binding = 1, rg32f) uniform writeonly image2D nach;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    ivec2 n = textureSize(von, 0);
    int schritt = int(u.extra.x);
    vec2 best = texelFetch(von, p, 0).xy;
    float bestD = best.x < 0.0 ? 3.0e38 : gmkMass(vec2(p), best);
    // The three columns and rows once; a position outside the grid reads
    // the nearest inside and is skipped.
    ivec3 xs = p.x + ivec3(-1, 0, 1) * schritt;
    ivec3 ys = p.y + ivec3(-1, 0, 1) * schritt;
    bvec3 xInnen = bvec3(xs.x >= 0, true, xs.z < n.x);
    bvec3 yInnen = bvec3(ys.x >= 0, true, ys.z < n.y);
    xs = clamp(xs, ivec3(0), ivec3(n.x - 1));
    ys = clamp(ys, ivec3(0), ivec3(n.y - 1));
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            vec2 s = texelFetch(von, ivec2(xs[i], ys[j]), 0).xy;
            float d = gmkMass(vec2(p), s);
            bool besser = xInnen[i] && yInnen[j] && s.x >= 0.0 && d < bestD;
            best = besser ? s : best;
            bestD = besser ? d : bestD;
        }
    imageStore(nach, p, vec4(best, 0.0, 0.0));
}
