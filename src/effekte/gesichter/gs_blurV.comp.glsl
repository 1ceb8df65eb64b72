// Vertical half of the separable Gaussian over the region u.extra.
#include "gs_gemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D von;
layout(binding = 1, rgba16f) uniform writeonly image2D nach;
layout(std430, binding = 1) readonly buffer Gewichte { float gw[]; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    ivec2 o = ivec2(u.extra.xy);
    int h = int(u.extra.w);
    int k = int(gw[0]);
    vec4 s = vec4(0.0);
    for (int i = -k; i <= k; ++i) s += gw[1 + i + k] * texelFetch(von, o + ivec2(g.x, gs_r101(g.y + i, h)), 0);
    imageStore(nach, o + g, s);
}
