// "Oszilloskop": one thread per interpolated beam point; extra = (points,
// steps per segment, screen width, screen height). Each point adds integer
// bilinear weights (x 256) to the four pixels around it, so the sums do not
// depend on the order in which the threads run. A short segment (a slow
// beam) glows brighter.
#include "dmGemeinsam.glsl"
layout(local_size_x = 64) in;
layout(std430, binding = 1) readonly buffer DmPunkte {
    vec2 punkt[];
};
layout(std430, binding = 2) buffer DmTreffer {
    uint treffer[];
};

void main() {
    int g = int(gl_GlobalInvocationID.x);
    if (!imGitter(ivec2(g, 0))) return;
    int n = int(u.extra.x);
    int schritte = int(u.extra.y);
    int B = int(u.extra.z);
    int H = int(u.extra.w);
    int seg = g / schritte;
    int s = g - seg * schritte;
    if (seg >= n - 1) return;
    vec2 a = punkt[seg];
    vec2 e = punkt[seg + 1];
    vec2 q = mix(a, e, (float(s) + 0.5) / float(schritte));
    float laenge = max(distance(a, e) * float(max(B, H)), 1.0);
    float gewicht = clamp(float(schritte) / laenge, 0.05, 1.0);
    vec2 pix = vec2(0.5 * q.x + 0.5, 0.5 - 0.5 * q.y) * vec2(B, H) - 0.5;
    vec2 i0 = floor(pix);
    vec2 f = pix - i0;
    const ivec2 ecke[4] = ivec2[4](ivec2(0, 0), ivec2(1, 0), ivec2(0, 1), ivec2(1, 1));
    float w[4] = float[4]((1.0 - f.x) * (1.0 - f.y), f.x * (1.0 - f.y), (1.0 - f.x) * f.y, f.x * f.y);
    for (int k = 0; k < 4; ++k) {
        ivec2 p = ivec2(i0) + ecke[k];
        if (p.x < 0 || p.y < 0 || p.x >= B || p.y >= H) continue;
        uint v = uint(w[k] * gewicht * 256.0 + 0.5);
        if (v > 0u) atomicAdd(treffer[p.y * B + p.x], v);
    }
}
