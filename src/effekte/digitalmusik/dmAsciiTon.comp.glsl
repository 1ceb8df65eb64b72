// "ASCII-Kunst", tone: a cell's grey against the Gaussian-weighted mean and
// spread of its 13 x 13 neighbourhood (edges repeated), mixed with its own
// grey and put through a soft S-curve.
#include "dmGemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D zellen;
layout(binding = 1, rgba16f) uniform writeonly image2D ton;

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g) || any(greaterThanEqual(g, imageSize(ton)))) return;
    ivec2 n = textureSize(zellen, 0);
    vec4 c = texelFetch(zellen, clamp(g, ivec2(0), n - 1), 0);
    float s = 0.0, q = 0.0, summe = 0.0;
    for (int j = -6; j <= 6; ++j)
        for (int i = -6; i <= 6; ++i) {
            float k = exp(-float(i * i + j * j) / 18.0);
            float l = texelFetch(zellen, clamp(g + ivec2(i, j), ivec2(0), n - 1), 0).a;
            s += k * l;
            q += k * l * l;
            summe += k;
        }
    float m = s / summe;
    float sd = sqrt(max(q / summe - m * m, 0.0));
    float lokal = 0.5 + (c.a - m) / (2.2 * sd + 0.06);
    float t = saturate(0.75 * lokal + 0.25 * c.a + 0.04);
    t = t * t * (3.0 - 2.0 * t) * 0.6 + 0.4 * t;
    imageStore(ton, g, vec4(c.rgb, t));
}
