// The body of vwf_feldQuer and vwf_feldRunter: the fixed-point sums of the
// doubled grid (from vwf_streuen) blurred with two sigmas at once, in two
// passes. Each sigma keeps the taps, weights and order of vw_gauss.glsl
// (eight outputs a thread, reflect-101 borders, every output summing as a
// thread of its own would). u.extra = (coarse sigma 3, its radius, fine
// sigma 1.4, its radius).
// Across (VWF_QUER 1): the sums of dx, dy and weight in buffers 1, 2, 3 as
// (dx / 256, dy / 256, weight / 65536); texture 0 written: coarse dx, dy,
// weight and fine weight. Down (VWF_QUER 0): texture 0 read, texture 1
// written: the mean displacement (coarse dx and dy over the coarse weight,
// at least 0.0001) and the fine weight as density.
#include "vw_kopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
#if VWF_QUER
layout(binding = 0) writeonly uniform image2D aus;
layout(std430, binding = 1) readonly buffer SX { int fsx[]; };
layout(std430, binding = 2) readonly buffer SY { int fsy[]; };
layout(std430, binding = 3) readonly buffer SW { int fw[]; };
#else
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1) writeonly uniform image2D aus;
#endif

#if VWF_QUER
// The sums of cell q in pixels and weight units: (dx, dy, weight).
vec3 summen(ivec2 q, ivec2 n) {
    int k = q.y * n.x + q.x;
    if (k >= fw.length()) return vec3(0.0);
    return vec3(float(fsx[k]) / 256.0, float(fsy[k]) / 256.0, float(fw[k]) / 65536.0);
}
// The fine blur's channel: the weight.
float vwfTap(ivec2 q, int kanal) { return summen(q, imageSize(aus)).z; }
#else
float vwfTap(ivec2 q, int kanal) { return texelFetch(ein, q, 0).w; }
#endif

#include "vwf_fenster.glsl"

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    ivec2 n = imageSize(aus);
#if VWF_QUER
    ivec2 schritt = ivec2(1, 0);
    ivec2 p = ivec2(g.x * vwfJe, g.y);
#else
    ivec2 schritt = ivec2(0, 1);
    ivec2 p = ivec2(g.x, g.y * vwfJe);
#endif
    // Coarse: dx, dy and weight.
    float sigma = u.extra.x;
    int radius = int(u.extra.y);
    float teiler = 2.0 * sigma * sigma;
    float gewichte = 0.0;
    vec3 summe[vwfJe];
    float wk[vwfJe];
    for (int k = 0; k < vwfJe; ++k) {
        summe[k] = vec3(0.0);
        wk[k] = 0.0;
    }
    for (int j = -radius; j < radius + vwfJe; ++j) {
        for (int k = vwfJe - 1; k > 0; --k) wk[k] = wk[k - 1];
        float w = j == 0 ? 1.0 : exp(-float(j * j) / teiler);
        wk[0] = j <= radius ? w : 0.0;
        gewichte += wk[0];
#if VWF_QUER
        vec3 t = summen(vwSpiegel101(p + schritt * j, n), n);
#else
        vec3 t = texelFetch(ein, vwSpiegel101(p + schritt * j, n), 0).xyz;
#endif
        for (int k = 0; k < vwfJe; ++k) summe[k] += t * wk[k];
    }
    // Fine: the weight alone.
    float fein[vwfJe];
    vwfFenster(p, schritt, n, u.extra.z, int(u.extra.w), 0, fein);
    for (int k = 0; k < vwfJe; ++k) {
        ivec2 q = p + schritt * k;
        if (q.x >= n.x || q.y >= n.y) continue;
        vec3 grob = summe[k] / gewichte;
#if VWF_QUER
        imageStore(aus, q, vec4(grob, fein[k]));
#else
        float w = max(grob.z, 0.0001);
        imageStore(aus, q, vec4(grob.x / w, grob.y / w, fein[k], 0.0));
#endif
    }
}
