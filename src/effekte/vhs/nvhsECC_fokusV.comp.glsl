// Realistic camcorder: the focus blur down, on the already linear picture.
#include "nvhsECCKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1, rgba16f) uniform writeonly image2D aus;

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = imageSize(aus);
    if (!imGitter(g) || g.x >= n.x || g.y >= n.y) return;
    vec2 uv = (vec2(g) + 0.5) / vec2(n);
    float sigma = p[0].x, schritt = p[0].y;
    int r = int(p[0].z);
    vec3 summe = vec3(0.0);
    float gewichte = 0.0;
    for (int i = -r; i <= r; ++i) {
        float d = float(i) * schritt;
        float k = r == 0 ? 1.0 : nvhsECC_g(d, sigma);
        summe += k * lin(ein, uv + vec2(0.0, d / float(n.y))).rgb;
        gewichte += k;
    }
    imageStore(aus, g, vec4(summe / gewichte, 1.0));
}
