// 3 x 3 Gaussian (sigma 0.7) with mirrored borders.
#include "grKopf.glsl"
layout(binding = 0) uniform sampler2D klein;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    float e = exp(-1.0 / (2.0 * 0.49));
    vec3 w = vec3(e, 1.0, e) / (1.0 + 2.0 * e);
    vec3 c = vec3(0.0);
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) c += grLiesSpiegel(klein, p + ivec2(i, j)) * (w[i + 1] * w[j + 1]);
    farbe = grAus(c);
}
