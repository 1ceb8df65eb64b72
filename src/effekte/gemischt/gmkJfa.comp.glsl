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
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            ivec2 q = p + ivec2(dx, dy) * schritt;
            bool innen = all(greaterThanEqual(q, ivec2(0))) && all(lessThan(q, n));
            vec2 s = texelFetch(von, clamp(q, ivec2(0), n - 1), 0).xy;
            float d = gmkMass(vec2(p), s);
            bool besser = innen && s.x >= 0.0 && d < bestD;
            best = besser ? s : best;
            bestD = besser ? d : bestD;
        }
    imageStore(nach, p, vec4(best, 0.0, 0.0));
}
