// Horizontal streaks, p[0] = (length L in texels, step, taps per side, short
// length): rgb a long streak falling off over L, alpha a short white core.
#include "fo_gemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1, rgba16f) uniform writeonly image2D aus;

void main() {
    ivec2 q = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(q)) return;
    float L = p[0].x, schritt = p[0].y, kurz = p[0].w;
    int n = int(p[0].z);
    vec2 uv = (vec2(q) + 0.5) / vec2(imageSize(aus));
    float breite = float(textureSize(ein, 0).x);
    vec3 fern = vec3(0.0);
    float nah = 0.0;
    for (int i = -n; i <= n; ++i) {
        float x = float(i) * schritt;
        vec3 c = lin(ein, uv + vec2(x / breite, 0.0)).rgb;
        float a = abs(x);
        fern += c * exp(-a / L);
        nah += fo_luma(c) * exp(-a / kurz);
    }
    imageStore(aus, q, vec4(fern * schritt / (2.0 * L) * 40.0, nah * schritt / (2.0 * kurz) * 4.0));
}
