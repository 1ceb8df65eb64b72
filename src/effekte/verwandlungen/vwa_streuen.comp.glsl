// vwa_streuen: one thread per grain; a flying grain adds its fade and colour
// to the sums of the pixel it is over.
// Buffers: record 1, grains k0 2, k1 3, k2 4, colour 5, sums weight 6, red 7, green 8, blue 9.
#include "vwa_kopf.glsl"

layout(local_size_x = 64) in;
layout(std430, binding = 2) readonly buffer K0 { vec4 k0[]; };
layout(std430, binding = 3) readonly buffer K1 { vec4 k1[]; };
layout(std430, binding = 4) readonly buffer K2 { vec4 k2[]; };
layout(std430, binding = 5) readonly buffer Farbe { vec4 kfarbe[]; };
layout(std430, binding = 6) buffer SummeW { uint sw[]; };
layout(std430, binding = 7) buffer SummeR { uint sr[]; };
layout(std430, binding = 8) buffer SummeG { uint sg[]; };
layout(std430, binding = 9) buffer SummeB { uint sb[]; };

void main() {
    int i = int(gl_GlobalInvocationID.x);
    if (i >= P.n || i >= k0.length()) return;
    vec4 a = k0[i], b = k1[i], c = k2[i];
    float tau = max(0.0, P.t - a.z);
    if (tau <= 0.0) return;
    vec2 p = a.xy + b.xy * pow(tau, 1.6) * 0.5 + b.z * tau * vec2(sin(c.x * tau + c.z), sin(c.y * tau + c.w));
    float fade = pow(clamp(1.0 - tau / a.w, 0.0, 1.0), 1.5);
    float w = P.groesse.x, h = P.groesse.y;
    if (p.x < 0.0 || p.x >= w - 1.0 || p.y < 0.0 || p.y >= h - 1.0 || fade <= 0.003) return;
    int k = int(p.y) * int(w) + int(p.x);
    if (k < 0 || k >= sw.length()) return;
    vec3 f = kfarbe[i].rgb * fade;
    atomicAdd(sw[k], uint(fade * vwaGewichtEins + 0.5));
    atomicAdd(sr[k], uint(f.r * vwaFarbeEins + 0.5));
    atomicAdd(sg[k], uint(f.g * vwaFarbeEins + 0.5));
    atomicAdd(sb[k], uint(f.b * vwaFarbeEins + 0.5));
}
