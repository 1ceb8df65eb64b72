// "ASCII-Kunst", tone: a cell's grey against the Gaussian-weighted mean and
// spread of its 13 x 13 neighbourhood (edges repeated), mixed with its own
// grey and put through a soft S-curve. The weights exp(-(i^2 + j^2)/18) are
// the product of one factor per axis, so each group sums its tile in two
// steps through shared memory: the greys of its 16 x 16 cells with a margin
// of 6, the row sums of every tile row, then the column sums of those.
#include "dmGemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D zellen;
layout(binding = 1, rgba16f) uniform writeonly image2D ton;

const int kRand = 6;
const int kKachel = 16 + 2 * kRand;
const float kGewicht[7] = float[7](1.0, exp(-1.0 / 18.0), exp(-4.0 / 18.0), exp(-9.0 / 18.0), exp(-16.0 / 18.0),
                                   exp(-25.0 / 18.0), exp(-36.0 / 18.0));
shared float grauwerte[kKachel * kKachel];
shared float zeilenSumme[kKachel * 16];    // sum of w_i l over the row, per tile row and cell column
shared float zeilenQuadrat[kKachel * 16];  // sum of w_i l^2

void main() {
    ivec2 n = textureSize(zellen, 0);
    ivec2 ursprung = ivec2(gl_WorkGroupID.xy) * 16 - kRand;
    int ich = int(gl_LocalInvocationIndex);
    for (int k = ich; k < kKachel * kKachel; k += 256) {
        ivec2 q = clamp(ursprung + ivec2(k % kKachel, k / kKachel), ivec2(0), n - 1);
        grauwerte[k] = texelFetch(zellen, q, 0).a;
    }
    barrier();
    for (int k = ich; k < kKachel * 16; k += 256) {
        int basis = (k / 16) * kKachel + k % 16 + kRand;
        float s = 0.0, q = 0.0;
        for (int i = -kRand; i <= kRand; ++i) {
            float w = kGewicht[abs(i)];
            float l = grauwerte[basis + i];
            s += w * l;
            q += w * l * l;
        }
        zeilenSumme[k] = s;
        zeilenQuadrat[k] = q;
    }
    barrier();

    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (imGitter(g) && all(lessThan(g, imageSize(ton)))) {
        ivec2 ort = ivec2(gl_LocalInvocationID.xy);
        float s = 0.0, q = 0.0, achse = 0.0;
        for (int j = -kRand; j <= kRand; ++j) {
            float w = kGewicht[abs(j)];
            int k = (ort.y + kRand + j) * 16 + ort.x;
            s += w * zeilenSumme[k];
            q += w * zeilenQuadrat[k];
            achse += w;
        }
        float summe = achse * achse;
        vec4 c = texelFetch(zellen, clamp(g, ivec2(0), n - 1), 0);
        float m = s / summe;
        float sd = sqrt(max(q / summe - m * m, 0.0));
        float lokal = 0.5 + (c.a - m) / (2.2 * sd + 0.06);
        float t = saturate(0.75 * lokal + 0.25 * c.a + 0.04);
        t = t * t * (3.0 - 2.0 * t) * 0.6 + 0.4 * t;
        imageStore(ton, g, vec4(c.rgb, t));
    }
}
