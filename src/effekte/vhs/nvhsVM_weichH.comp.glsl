// Mouldy tape: the frame's mask slice blurred across.
#include "nvhsKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2DArray roh;
layout(binding = 1, r32f) uniform writeonly image2D aus;
layout(std430, binding = 1) readonly buffer Satz { vec4 p[]; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = imageSize(aus);
    if (!imGitter(g) || g.x >= n.x || g.y >= n.y) return;
    int lage = int(p[0].x), r = int(p[0].z);
    float sigma = p[0].y, s = 0.0, G = 0.0;
    for (int i = -r; i <= r; ++i) {
        float k = exp(-float(i * i) / (2.0 * sigma * sigma));
        s += texelFetch(roh, ivec3(nvhs_r101(g.x + i, n.x), g.y, lage), 0).r * k;
        G += k;
    }
    imageStore(aus, g, vec4(s / G, 0.0, 0.0, 1.0));
}
