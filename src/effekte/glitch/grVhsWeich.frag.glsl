// Interference tape: a 3 x 3 or 5 x 5 Gaussian (mirrored borders) and the
// ghost of an earlier frame.
#include "grKopf.glsl"
layout(binding = 0) uniform sampler2D vor;
layout(binding = 1) uniform sampler2D letztes;
const float grVhsK3[3] = float[3](0.25, 0.5, 0.25);
const float grVhsK5[5] = float[5](0.0625, 0.25, 0.375, 0.25, 0.0625);
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    int k = int(d[0].x);
    vec3 c;
    if (k <= 1) {
        c = grLies(vor, p);
    } else {
        int r = k / 2;
        c = vec3(0.0);
        for (int j = -r; j <= r; ++j)
            for (int i = -r; i <= r; ++i) {
                float g = k == 3 ? grVhsK3[i + 1] * grVhsK3[j + 1] : grVhsK5[i + 2] * grVhsK5[j + 2];
                c += grLiesSpiegel(vor, p + ivec2(i, j)) * g;
            }
        c = roundEven(c);
    }
    if (d[0].y > 0.5) c = roundEven(c * d[0].z + grLies(letztes, p) * (1.0 - d[0].z));
    farbe = grAus(c);
}
