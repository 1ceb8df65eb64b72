// One half of the separable Gaussian inside the region u.extra (edges
// reflected without repeating the edge pixel), over the part of it that
// starts at the offset in the weight list.
#include "gs_gemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D von;
layout(binding = 1, rgba16f) uniform writeonly image2D nach;
// Radius k, offset x, y of the part, 0, then the 2k + 1 weights.
layout(std430, binding = 1) readonly buffer Gewichte { float gw[]; };

void gs_weichHalb(ivec2 richtung) {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    ivec2 o = ivec2(u.extra.xy);
    int k = int(gw[0]);
    ivec2 p = g + ivec2(int(gw[1]), int(gw[2]));
    // Along the direction: the position, and the region's length to reflect in.
    int lage = richtung.x != 0 ? p.x : p.y;
    int laenge = int(richtung.x != 0 ? u.extra.z : u.extra.w);
    vec4 s = vec4(0.0);
    for (int i = -k; i <= k; ++i)
        s += gw[4 + i + k] * texelFetch(von, o + p + richtung * (gs_r101(lage + i, laenge) - lage), 0);
    imageStore(nach, o + p, s);
}
