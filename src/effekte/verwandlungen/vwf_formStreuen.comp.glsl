// vwf_formStreuen: one thread per point. The point flies from the first pose
// to the second along a bent, wobbling path, starting after its delay; at
// its current place it adds, bilinearly on the half-resolution grid, the
// offsets back to both poses and its weight.
// Buffers: record 1, positions 2, motions 3, sums AX 4, AY 5, BX 6, BY 7, W 8.
#include "vwf_formkopf.glsl"

layout(local_size_x = 64) in;
layout(std430, binding = 2) readonly buffer P0 { vec4 p0[]; };
layout(std430, binding = 3) readonly buffer P1 { vec4 p1[]; };
layout(std430, binding = 4) buffer AX { int ax[]; };
layout(std430, binding = 5) buffer AY { int ay[]; };
layout(std430, binding = 6) buffer BX { int bx[]; };
layout(std430, binding = 7) buffer BY { int by[]; };
layout(std430, binding = 8) buffer W { int wsum[]; };

const float vwfFormPi = 3.14159265358979;

void main() {
    int i = int(gl_GlobalInvocationID.x);
    if (i >= P.n || i >= p0.length() || i >= p1.length()) return;
    vec4 a = p0[i], b = p1[i];
    vec2 pa = a.xy, pb = a.zw;
    float si = clamp((P.s - b.x) / 0.67, 0.0, 1.0);
    si = si * si * (3.0 - 2.0 * si);
    float bogen = sin(vwfFormPi * si);
    vec2 pos = pa + (pb - pa) * si + b.w * bogen * vec2(sin(7.0 * si + b.y), sin(7.0 * si + b.z));
    pos.y += P.sag * bogen;
    int gw = P.gw, gh = P.gh;
    vec2 q = clamp(pos * 0.5, vec2(0.0), vec2(float(gw) - 1.001, float(gh) - 1.001));
    ivec2 i0 = ivec2(q);
    vec2 f = q - vec2(i0);
    float w[4] = float[4]((1.0 - f.x) * (1.0 - f.y), f.x * (1.0 - f.y), (1.0 - f.x) * f.y, f.x * f.y);
    int k[4] = int[4](i0.y * gw + i0.x, i0.y * gw + i0.x + 1, (i0.y + 1) * gw + i0.x, (i0.y + 1) * gw + i0.x + 1);
    vec2 da = clamp(pa - pos, vec2(-4000.0), vec2(4000.0));
    vec2 db = clamp(pb - pos, vec2(-4000.0), vec2(4000.0));
    for (int j = 0; j < 4; ++j) {
        if (k[j] >= wsum.length()) continue;
        atomicAdd(ax[k[j]], int(rundeWeg(w[j] * da.x * vwfFormVersatzEins)));
        atomicAdd(ay[k[j]], int(rundeWeg(w[j] * da.y * vwfFormVersatzEins)));
        atomicAdd(bx[k[j]], int(rundeWeg(w[j] * db.x * vwfFormVersatzEins)));
        atomicAdd(by[k[j]], int(rundeWeg(w[j] * db.y * vwfFormVersatzEins)));
        atomicAdd(wsum[k[j]], int(rundeWeg(w[j] * vwfFormGewichtEins)));
    }
}
