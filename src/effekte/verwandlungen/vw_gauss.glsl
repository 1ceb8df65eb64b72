// <px>_gauss: one direction of a Gaussian blur (as OpenCV's separable filter
// with reflect-101 borders, all four channels). Texture 0 is read, texture 1
// written (the input's size); u.extra = (sigma, radius, direction 0 across /
// 1 down, 0). Each thread makes eight neighbouring outputs along the blur and
// reads every texel of their common window once and works out each weight
// once (texture reads and exp dominate on a CPU driver). Every output sums
// its taps in the same order as a thread of its own would.
#include "vw_kopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1) writeonly uniform image2D aus;

const int vwGaussJe = 8;

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    float sigma = u.extra.x;
    int radius = int(u.extra.y);
    bool quer = int(u.extra.z) == 0;
    ivec2 schritt = quer ? ivec2(1, 0) : ivec2(0, 1);
    ivec2 n = textureSize(ein, 0);
    ivec2 p = quer ? ivec2(g.x * vwGaussJe, g.y) : ivec2(g.x, g.y * vwGaussJe);
    float teiler = 2.0 * sigma * sigma;
    // One weight per window step: wk[k] is the weight of tap j - k for
    // output k (0 outside the window), shifted along as j advances.
    float gewichte = 0.0;
    vec4 summe[vwGaussJe];
    float wk[vwGaussJe];
    for (int k = 0; k < vwGaussJe; ++k) {
        summe[k] = vec4(0.0);
        wk[k] = 0.0;
    }
    for (int j = -radius; j < radius + vwGaussJe; ++j) {
        for (int k = vwGaussJe - 1; k > 0; --k) wk[k] = wk[k - 1];
        float w = j == 0 ? 1.0 : exp(-float(j * j) / teiler);
        wk[0] = j <= radius ? w : 0.0;
        gewichte += wk[0];
        vec4 t = texelFetch(ein, vwSpiegel101(p + schritt * j, n), 0);
        for (int k = 0; k < vwGaussJe; ++k) summe[k] += t * wk[k];
    }
    for (int k = 0; k < vwGaussJe; ++k) {
        ivec2 q = p + schritt * k;
        if (q.x < n.x && q.y < n.y) imageStore(aus, q, summe[k] / gewichte);
    }
}
