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

float vwfTap(ivec2 q, int kanal) {
    vec4 texel = texelFetch(ein, q, 0);
    return kanal == 0 ? texel.r : texel.g;
}

#include "vwf_fenster.glsl"

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
#if VWF_QUER
    ivec2 schritt = ivec2(1, 0);
    ivec2 p = ivec2(g.x * vwfJe, g.y);
#else
    ivec2 schritt = ivec2(0, 1);
    ivec2 p = ivec2(g.x, g.y * vwfJe);
#endif
    ivec2 n = textureSize(ein, 0);
    VwfPfuetze pf = vwfPfuetze();
    float sigmaP = max(0.5, max(1.0, 0.5 * pf.ry) / 4.0);
    int radiusP = (int(rundeWeg(8.0 * sigmaP + 1.0)) | 1) / 2;
    float koerper[vwfJe], pfuetze[vwfJe];
    vwfFenster(p, schritt, n, u.extra.x, int(u.extra.y), 0, koerper);
    vwfFenster(p, schritt, n, sigmaP, radiusP, 1, pfuetze);
    for (int k = 0; k < vwfJe; ++k) {
        ivec2 q = p + schritt * k;
        if (q.x < n.x && q.y < n.y) imageStore(aus, q, vec4(koerper[k], pfuetze[k], 0.0, 0.0));
    }
}
