// Realistic camcorder: the focus blur across in linear light, times the
// exposure gain and a warm white balance. The entry sets nvhsECC_scharf: in
// focus (radius 0) the blur is one tap of weight 1, which gives exactly the
// sample itself, so that entry reads it without the tap loop and weights.
// nvhsECC_genau: every centre read of this size lands on the centre (weights
// 0, so the linear read returns the texel as it is): one texel fetch instead.
// A fragment pass drawn with vhsFlaechig, written with imageStore.
#include "nvhsECCKopf.glsl"
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1, rgba16f) uniform writeonly image2D aus;
// The exposure state (gain and its rate) as a uniform block.
layout(std140, binding = 2) uniform Zustand { vec2 zustand; };

void main() {
    ivec2 g = ivec2(gl_FragCoord.xy);
    ivec2 n = imageSize(aus);
    if (g.x >= n.x || g.y >= n.y) return;
    vec2 uv = (vec2(g) + 0.5) / vec2(n);
    vec3 c = nvhsECC_scharf ? nvhsE_linear(nvhsECC_genau ? texelFetch(ein, g, 0).rgb : lin(ein, uv).rgb)
                            : nvhsECC_falten(ein, uv, vec2(1.0 / float(n.x), 0.0), p[0].x, p[0].y, int(p[0].z), true);
    imageStore(aus, g, vec4(c * zustand.x * vec3(1.10, 1.0, 0.80), 1.0));
}
