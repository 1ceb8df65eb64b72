// Colour statistics for the skin match inside the inner mask: the target's
// pixels lighter than its 30th percentile, the camera's between its 15th
// and 95th: count, L, ca - 128, cb - 128 and their squares (12 sums, added
// once per group; the signed sums wrap as two's complement).
#include "gs_gemeinsam.glsl"
#include "ma_gemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D A;
layout(binding = 1) uniform sampler2D klein;
layout(std430, binding = 1) readonly buffer Daten { GDaten d; };
layout(std430, binding = 2) readonly buffer Perzentile { float perz[]; };
layout(std430, binding = 3) buffer Summen { uint summen[]; };

shared uint teil[12];

void addiere(int basis, vec3 lab) {
    ivec3 c = ivec3(lab) - ivec3(0, 128, 128);
    atomicAdd(teil[basis], 1u);
    atomicAdd(teil[basis + 1], uint(c.x));
    atomicAdd(teil[basis + 2], uint(c.y));
    atomicAdd(teil[basis + 3], uint(c.z));
    atomicAdd(teil[basis + 4], uint(c.y * c.y));
    atomicAdd(teil[basis + 5], uint(c.z * c.z));
}

void main() {
    uint li = gl_LocalInvocationIndex;
    if (li < 12u) teil[li] = 0u;
    barrier();
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (imGitter(g) && ma_innen(vec2(g), d) > 0.5) {
        ivec2 q = g + ivec2(d.box.xy);
        vec3 la = gs_lab(roundEven(255.0 * texelFetch(A, q, 0).rgb));
        vec3 lk = gs_lab(roundEven(255.0 * texelFetch(klein, q, 0).rgb));
        if (la.x > perz[1]) addiere(0, la);
        if (lk.x >= perz[2] && lk.x <= perz[3]) addiere(6, lk);
    }
    barrier();
    if (li < 12u && teil[li] != 0u) atomicAdd(summen[li], teil[li]);
}
