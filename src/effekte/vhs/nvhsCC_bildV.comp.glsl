// Camcorder: focus blur down.
#include "nvhsKopf.glsl"
#include "nvhsCC_kopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1, rgba32f) uniform writeonly image2D aus;
layout(std430, binding = 1) readonly buffer Satz { vec4 p[]; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = imageSize(aus);
    if (!imGitter(g) || g.x >= n.x || g.y >= n.y) return;
    float sigma = p[0].x;
    int r = int(p[0].y);
    vec3 s = vec3(0.0);
    float G = 0.0;
    for (int i = -r; i <= r; ++i) {
        float gi = nvhsCC_g(i, sigma);
        s += texelFetch(ein, ivec2(g.x, nvhs_r101(g.y + i, n.y)), 0).rgb * gi;
        G += gi;
    }
    imageStore(aus, g, vec4(s / G, 1.0));
}
