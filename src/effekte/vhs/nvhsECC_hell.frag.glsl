// Realistic camcorder: the light above the sensor's saturation, at quarter size.
// A fragment pass drawn with vhsFlaechig, written with imageStore.
#include "nvhsEKopf.glsl"
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1, rgba16f) uniform writeonly image2D aus;

void main() {
    ivec2 g = ivec2(gl_FragCoord.xy);
    ivec2 n = imageSize(aus);
    if (g.x >= n.x || g.y >= n.y) return;
    vec3 c = vec3(0.0);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            vec2 q = (vec2(g) + 0.25 + 0.5 * vec2(float(i), float(j))) / vec2(n);
            c += max(lin(ein, q).rgb - 0.7, vec3(0.0));
        }
    imageStore(aus, g, vec4(c * 0.25, 1.0));
}
