// Sand-Zerfall: gravity and a gusty wind move every living grain; grains wrap
// around sideways, land on the dune of their column (counted and coloured
// there with atomic additions) or are drawn into the sand texture.
#include "gmKopf.glsl"
#include "gmsTeile.glsl"
layout(local_size_x = 64) in;
layout(binding = 0) uniform writeonly image2D sand;
layout(std430, binding = 1) buffer Teile { GmsTeil teile[]; };
layout(std430, binding = 2) readonly buffer Duene { float duene[]; };
layout(std430, binding = 3) buffer Spalten { uint spalten[]; };

void main() {
    uint i = gl_GlobalInvocationID.x;
    if (i >= gmsRing) return;
    GmsTeil t = teile[i];
    if (t.f.w < 0.5) return;
    float w = u.groesse.x;
    float h = u.groesse.y;
    float wind = 0.15 * sin(0.7 * u.zeit) + 0.05 * gmNormal(gmSaat(17u) ^ gmPcg(i));
    t.p.z = 0.99 * t.p.z + wind;
    t.p.w = t.p.w + 0.35;
    t.p.xy += t.p.zw;
    t.p.x = gmMod(t.p.x, w);
    int spalte = clamp(int(trunc(t.p.x)), 0, int(w) - 1);
    if (t.p.y >= h - 1.0 - duene[spalte]) {
        uint basis = 4u * uint(spalte);
        atomicAdd(spalten[basis], 1u);
        atomicAdd(spalten[basis + 1u], uint(t.f.r));
        atomicAdd(spalten[basis + 2u], uint(t.f.g));
        atomicAdd(spalten[basis + 3u], uint(t.f.b));
        t.f.w = 0.0;
        teile[i] = t;
        return;
    }
    teile[i] = t;
    float zeile = trunc(t.p.y);
    if (zeile >= 0.0 && zeile < h) imageStore(sand, ivec2(spalte, int(zeile)), vec4(t.f.rgb / 255.0, 1.0));
}
