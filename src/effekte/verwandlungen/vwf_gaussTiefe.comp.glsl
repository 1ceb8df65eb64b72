// vwf_gaussTiefe: vw_gauss.glsl's blur for the depth channel (g) alone, the
// only channel the surface reads of its blurred A; the other channels are
// written as 0. Same taps, weights and order per output as the shared blur.
// Texture 0 is read, texture 1 written; u.extra = (sigma, radius, direction
// 0 across / 1 down, 0).
#include "vw_kopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1) writeonly uniform image2D aus;

const int vwfGaussJe = 8;

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    float sigma = u.extra.x;
    int radius = int(u.extra.y);
    bool quer = int(u.extra.z) == 0;
    ivec2 schritt = quer ? ivec2(1, 0) : ivec2(0, 1);
    ivec2 n = textureSize(ein, 0);
    ivec2 p = quer ? ivec2(g.x * vwfGaussJe, g.y) : ivec2(g.x, g.y * vwfGaussJe);
    float teiler = 2.0 * sigma * sigma;
    float gewichte = 0.0;
    float summe[vwfGaussJe];
    float wk[vwfGaussJe];
    for (int k = 0; k < vwfGaussJe; ++k) {
        summe[k] = 0.0;
        wk[k] = 0.0;
    }
    for (int j = -radius; j < radius + vwfGaussJe; ++j) {
        for (int k = vwfGaussJe - 1; k > 0; --k) wk[k] = wk[k - 1];
        float w = j == 0 ? 1.0 : exp(-float(j * j) / teiler);
        wk[0] = j <= radius ? w : 0.0;
        gewichte += wk[0];
        float t = texelFetch(ein, vwSpiegel101(p + schritt * j, n), 0).g;
        for (int k = 0; k < vwfGaussJe; ++k) summe[k] += t * wk[k];
    }
    for (int k = 0; k < vwfGaussJe; ++k) {
        ivec2 q = p + schritt * k;
        if (q.x < n.x && q.y < n.y) imageStore(aus, q, vec4(0.0, summe[k] / gewichte, 0.0, 0.0));
    }
}
