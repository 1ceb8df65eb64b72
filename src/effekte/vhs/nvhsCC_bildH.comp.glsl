// Camcorder: the band times the exposure gain, focus blur across.
#include "nvhsKopf.glsl"
#include "nvhsCC_kopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1, rgba32f) uniform writeonly image2D aus;
layout(std430, binding = 1) readonly buffer Satz { vec4 p[]; };
layout(std430, binding = 2) readonly buffer Zustand { float zustand[]; };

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
        s += nvhs_lies(ein, nvhs_r101(g.x + i, n.x), g.y) * gi;
        G += gi;
    }
    imageStore(aus, g, vec4(s / G * zustand[0], 1.0));
}
