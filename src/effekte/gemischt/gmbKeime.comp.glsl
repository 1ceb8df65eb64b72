// Bio-Wucherung: each edge cell seeds growth with probability 1 % per frame,
// over the 5 x 5 cells around it.
#include "gmKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D uvAlt;
layout(binding = 1) uniform sampler2D zust;
layout(binding = 2, rg32f) uniform writeonly image2D uvNeu;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    ivec2 n = textureSize(zust, 0);
    uint saat = gmSaat(23u);
    bool keim = false;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            ivec2 q = p + ivec2(dx, dy);
            bool innen = all(greaterThanEqual(q, ivec2(0))) && all(lessThan(q, n));
            ivec2 k = clamp(q, ivec2(0), n - 1);
            bool kante = texelFetch(zust, k, 0).r > 1.5;
            bool los = gmEinheit(saat ^ gmPcg(uint(k.y * n.x + k.x))) < 0.01;
            keim = keim || (innen && kante && los);
        }
    vec2 a = texelFetch(uvAlt, p, 0).xy;
    imageStore(uvNeu, p, vec4(keim ? vec2(0.5, 0.25) : a, 0.0, 0.0));
}
