// Contour laboratory: one jump-flooding step (extra.x = step), drawn: a cell
// takes the seed of a neighbour `step` away that lies strictly nearer in the
// chamfer measure; neighbours outside the grid or without a seed are
// skipped. The entry defines gmkSaat(q), the seed stored at q ((-1, -1) for
// none), and the output of the step's result.
#include "gmkMass.glsl"

vec2 gmkSprung(ivec2 p, ivec2 n) {
    int schritt = int(u.extra.x);
    vec2 best = gmkSaat(p);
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
            vec2 s = gmkSaat(ivec2(xs[i], ys[j]));
            float d = gmkMass(vec2(p), s);
            bool besser = xInnen[i] && yInnen[j] && s.x >= 0.0 && d < bestD;
            best = besser ? s : best;
            bestD = besser ? d : bestD;
        }
    return best;
}
