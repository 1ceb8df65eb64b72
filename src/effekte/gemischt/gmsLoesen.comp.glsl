// Sand-Zerfall: random samples loosen grains where the picture moves, along
// strong edges and at a small base rate; at most 2500 per frame take ring
// slots through an atomic counter (their order is not defined).
// extra = (samples, 1 on the first frame after a size change).
#include "gmKopf.glsl"
#include "gmsTeile.glsl"
layout(local_size_x = 64) in;
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1) uniform sampler2D grauNeu;
layout(binding = 2) uniform sampler2D grauAlt;
layout(binding = 3) uniform sampler2D zust;
layout(binding = 4, r32f) uniform writeonly image2D gefressen;
layout(std430, binding = 1) buffer Teile { GmsTeil teile[]; };
layout(std430, binding = 2) buffer Zaehler { uint zaehler[]; };

void main() {
    uint i = gl_GlobalInvocationID.x;
    if (float(i) >= u.extra.x) return;
    ivec2 n = textureSize(eingang, 0);
    uint s = gmSaat(11u) ^ gmPcg(i * 2654435761u);
    int y = min(int(trunc(gmEinheit(s) * float(n.y))), n.y - 1);
    int x = min(int(trunc(gmEinheit(s ^ 0x9e3779b9u) * float(n.x))), n.x - 1);
    ivec2 q = ivec2(x, y);
    float bewegung = u.extra.y > 0.5 ? 0.0 : abs(texelFetch(grauNeu, q, 0).r - texelFetch(grauAlt, q, 0).r);
    float chance = max(bewegung - 12.0, 0.0) / 30.0 + (texelFetch(zust, q, 0).r > 1.5 ? 0.03 : 0.0) + 0.001;
    if (gmEinheit(s ^ 0x85ebca6bu) >= chance) return;
    uint k = atomicAdd(zaehler[1], 1u);
    if (k >= gmsNeuProBild) return;
    uint platz = (zaehler[0] + k) % gmsRing;
    vec3 c = rundeWeg(255.0 * texelFetch(eingang, q, 0).rgb);
    teile[platz].p = vec4(float(x), float(y), 0.8 + 0.8 * gmNormal(s ^ 0x27d4eb2fu),
                          -1.0 + 0.8 * gmNormal(s ^ 0x165667b1u));
    teile[platz].f = vec4(c, 1.0);
    imageStore(gefressen, q, vec4(1.0));
}
