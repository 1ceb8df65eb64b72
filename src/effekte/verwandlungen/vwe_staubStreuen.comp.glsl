// vwe_staubStreuen: one thread per dust particle; a living particle adds its
// fade to the sum of the pixel it is over. Buffers: record 1, particles
// (x, y, vx, vy) 2, (lifetime, brightness, 0, 0) 3, sums 4.
#include "vwe_kopf.glsl"

layout(local_size_x = 64) in;
layout(std430, binding = 2) readonly buffer Staub0 { vec4 staub0[]; };
layout(std430, binding = 3) readonly buffer Staub1 { vec4 staub1[]; };
layout(std430, binding = 4) buffer Summe { uint summe[]; };

void main() {
    int i = int(gl_GlobalInvocationID.x);
    if (i >= P.staubN || i >= staub0.length() || i >= staub1.length()) return;
    vec4 a = staub0[i], b = staub1[i];
    float alter = P.tau / b.x;
    if (!(alter < 1.0)) return;
    // Dust falls at 35 % of the shards' gravity.
    vec2 pos = a.xy + a.zw * P.tau + vec2(0.0, 0.5 * 0.35 * P.schwere) * P.tau * P.tau;
    float fade = pow(1.0 - alter, 1.5) * b.y;
    int w = int(P.groesse.x), h = int(P.groesse.y);
    if (!(pos.x >= 0.0 && pos.x < float(w - 1) && pos.y >= 0.0 && pos.y < float(h - 1))) return;
    int k = int(pos.y) * w + int(pos.x);
    if (k >= summe.length()) return;
    atomicAdd(summe[k], uint(max(fade, 0.0) * vweStaubEins + 0.5));
}
