// vwf_streuen: one thread per particle; a living particle adds its
// displacement back to its origin (pixels) and its weight bilinearly to the
// doubled grid. Sums are fixed-point integers (integer atomics add in any
// order to the same total). Buffers: record 1, snapshot 2, origins 3, sums of
// dx 4, dy 5, weight 6.
#include "vwf_bildkopf.glsl"

layout(local_size_x = 64) in;
layout(std430, binding = 3) readonly buffer Herkunft { vec2 herkunft[]; };
layout(std430, binding = 4) buffer SX { int fsx[]; };
layout(std430, binding = 5) buffer SY { int fsy[]; };
layout(std430, binding = 6) buffer SW { int fw[]; };

const float vwfVersatzEins = 256.0;
const float vwfGewichtEins = 65536.0;

void main() {
    int i = int(gl_GlobalInvocationID.x);
    if (i >= B.n || 9 + 2 * i >= schnapp.length() || i >= herkunft.length()) return;
    float px = schnapp[8 + 2 * i], py = schnapp[9 + 2 * i];
    if (px < 0.0) return;
    vec2 v = clamp(herkunft[i] - vec2(px * B.sx - 0.5, py * B.sy - 0.5), vec2(-60000.0), vec2(60000.0));
    int W = B.gw2, H = B.gh2;
    vec2 q = clamp(vec2(2.0 * px - 0.5, 2.0 * py - 0.5), vec2(0.0), vec2(float(W) - 1.001, float(H) - 1.001));
    ivec2 i0 = ivec2(q);
    vec2 f = q - vec2(i0);
    float w[4] = float[4]((1.0 - f.x) * (1.0 - f.y), f.x * (1.0 - f.y), (1.0 - f.x) * f.y, f.x * f.y);
    int k[4] = int[4](i0.y * W + i0.x, i0.y * W + i0.x + 1, (i0.y + 1) * W + i0.x, (i0.y + 1) * W + i0.x + 1);
    for (int j = 0; j < 4; ++j) {
        if (k[j] >= fw.length()) continue;
        atomicAdd(fsx[k[j]], int(rundeWeg(w[j] * v.x * vwfVersatzEins)));
        atomicAdd(fsy[k[j]], int(rundeWeg(w[j] * v.y * vwfVersatzEins)));
        atomicAdd(fw[k[j]], int(rundeWeg(w[j] * vwfGewichtEins)));
    }
}
