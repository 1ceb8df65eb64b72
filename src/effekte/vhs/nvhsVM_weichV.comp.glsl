// Mouldy tape: blurred down, strengthened, never below 0.6 of the raw mask.
#include "nvhsKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D a;
layout(binding = 1) uniform sampler2DArray roh;
layout(binding = 2, r32f) uniform writeonly image2D aus;
layout(std430, binding = 1) readonly buffer Satz { vec4 p[]; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = imageSize(aus);
    if (!imGitter(g) || g.x >= n.x || g.y >= n.y) return;
    int lage = int(p[0].x), r = int(p[0].z);
    float sigma = p[0].y, s = 0.0, G = 0.0;
    for (int i = -r; i <= r; ++i) {
        float k = exp(-float(i * i) / (2.0 * sigma * sigma));
        s += texelFetch(a, ivec2(g.x, nvhs_r101(g.y + i, n.y)), 0).r * k;
        G += k;
    }
    float m = clamp(max(s / G * 1.1, texelFetch(roh, ivec3(g, lage), 0).r * 0.6), 0.0, 1.0);
    imageStore(aus, g, vec4(m, 0.0, 0.0, 1.0));
}
