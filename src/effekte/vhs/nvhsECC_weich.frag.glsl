// Realistic camcorder: the highlights' Gaussian blur, across or down (p[1].w).
// A fragment pass drawn with vhsFlaechig, written with imageStore.
#include "nvhsECCKopf.glsl"
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1, rgba16f) uniform writeonly image2D aus;

void main() {
    ivec2 g = ivec2(gl_FragCoord.xy);
    ivec2 n = imageSize(aus);
    if (g.x >= n.x || g.y >= n.y) return;
    vec2 uv = (vec2(g) + 0.5) / vec2(n);
    vec2 richtung = p[1].w > 0.5 ? vec2(0.0, 1.0 / float(n.y)) : vec2(1.0 / float(n.x), 0.0);
    vec3 c = nvhsECC_falten(ein, uv, richtung, p[1].x, p[1].y, int(p[1].z), false);
    imageStore(aus, g, vec4(c, 1.0));
}
