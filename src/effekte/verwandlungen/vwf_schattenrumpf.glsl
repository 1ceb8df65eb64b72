// The body of vwf_schattenQuer and vwf_schattenRunter: both shadow blurs of
// the quarter-size coverage in two passes instead of four. Red (the body's
// shadow) with u.extra's sigma and radius, as vw_gauss.glsl; green (the
// puddle's shadow) with the sigma that follows the puddle,
// max(0.5, max(1, ry / 2) / 4). Both sum every output's taps in the order of
// a thread of its own (eight outputs a thread share one window, reflect-101
// borders); the coverage is never negative, so the zero taps outside an
// output's window add nothing, not even a sign. Texture 0 read, texture 1
// written (red, green, 0, 0); buffers: record 1, snapshot 2.
#include "vwf_bildkopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1) writeonly uniform image2D aus;

const int vwfSchattenJe = 8;

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
#if VWF_QUER
    ivec2 schritt = ivec2(1, 0);
    ivec2 p = ivec2(g.x * vwfSchattenJe, g.y);
#else
    ivec2 schritt = ivec2(0, 1);
    ivec2 p = ivec2(g.x, g.y * vwfSchattenJe);
#endif
    ivec2 n = textureSize(ein, 0);
    float ergebnis[2 * vwfSchattenJe];
    VwfPfuetze pf = vwfPfuetze();
    for (int c = 0; c < 2; ++c) {
        float sigma = c == 0 ? u.extra.x : max(0.5, max(1.0, 0.5 * pf.ry) / 4.0);
        int radius = c == 0 ? int(u.extra.y) : (int(rundeWeg(8.0 * sigma + 1.0)) | 1) / 2;
        float teiler = 2.0 * sigma * sigma;
        float gewichte = 0.0;
        float summe[vwfSchattenJe];
        float wk[vwfSchattenJe];
        for (int k = 0; k < vwfSchattenJe; ++k) {
            summe[k] = 0.0;
            wk[k] = 0.0;
        }
        for (int j = -radius; j < radius + vwfSchattenJe; ++j) {
            for (int k = vwfSchattenJe - 1; k > 0; --k) wk[k] = wk[k - 1];
            float w = j == 0 ? 1.0 : exp(-float(j * j) / teiler);
            wk[0] = j <= radius ? w : 0.0;
            gewichte += wk[0];
            vec4 texel = texelFetch(ein, vwSpiegel101(p + schritt * j, n), 0);
            float t = c == 0 ? texel.r : texel.g;
            for (int k = 0; k < vwfSchattenJe; ++k) summe[k] += t * wk[k];
        }
        for (int k = 0; k < vwfSchattenJe; ++k) ergebnis[c * vwfSchattenJe + k] = summe[k] / gewichte;
    }
    for (int k = 0; k < vwfSchattenJe; ++k) {
        ivec2 q = p + schritt * k;
        if (q.x < n.x && q.y < n.y) imageStore(aus, q, vec4(ergebnis[k], ergebnis[vwfSchattenJe + k], 0.0, 0.0));
    }
}
