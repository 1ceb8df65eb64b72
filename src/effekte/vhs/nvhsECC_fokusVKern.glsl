// Realistic camcorder: the focus blur down, on the already linear picture.
// The entry sets nvhsECC_scharf (radius 0: the sample itself, no tap loop).
// A fragment pass drawn with vhsFlaechig, written with imageStore.
#include "nvhsECCKopf.glsl"
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1, rgba16f) uniform writeonly image2D aus;

void main() {
    ivec2 g = ivec2(gl_FragCoord.xy);
    ivec2 n = imageSize(aus);
    if (g.x >= n.x || g.y >= n.y) return;
    vec2 uv = (vec2(g) + 0.5) / vec2(n);
    vec3 c = nvhsECC_scharf ? lin(ein, uv).rgb
                            : nvhsECC_falten(ein, uv, vec2(0.0, 1.0 / float(n.y)), p[0].x, p[0].y, int(p[0].z), false);
    imageStore(aus, g, vec4(c, 1.0));
}
