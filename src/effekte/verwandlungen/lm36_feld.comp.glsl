// lm36_feld: the melt field per pixel: (alpha, depth, pool weight, 0).
// Textures: mask 0, depth 1, the field `a` 2 (written).
#include "lm36_kopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D maske;
layout(binding = 1) uniform sampler2D tiefe;
layout(binding = 2) writeonly uniform image2D feld;

void main() {
    ivec2 ip = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(ip)) return;
    vec2 p = vec2(ip);
    vec2 m = lm36Karte(p);
    float alpha = vwRemap(maske, vwNull, m).r;
    float d = vwRemap(tiefe, vwNull, m).r * sqrt(P.scale);
    d += alpha * 1.2 * sin(p.x * 0.10 + p.y * 0.025 + P.t) * P.melt * (1.0 - P.melt);
    // The pool on the floor.
    float dx = (p.x - P.center) / P.rx;
    float dy = (p.y - P.boden) / P.ry;
    float qq = dx * dx + dy * dy;
    float pd = sqrt(max(0.0, 1.0 - qq)) * P.poolTiefe;
    float pa = P.melt > 0.001 ? clamp((1.0 - qq) * min(P.rx, P.ry) * 0.6, 0.0, 1.0) : 0.0;
    pa *= min(1.0, P.melt * 15.0);
    d = max(d, pd);
    alpha = max(alpha, pa);
    float pw = clamp((pd - d + 1.5) / 1.5, 0.0, 1.0) * pa;
    // Ripples.
    float ax = (p.x - P.center) * 0.55;
    float ay = (p.y - P.boden) * 1.5;
    float ra = sqrt(ax * ax + ay * ay + 1.0);
    float rip = 0.70 * sin(ra * 0.19 - P.t * 2.2) + 0.28 * sin(p.x * 0.13 + p.y * 0.16 + P.t * 1.3);
    d += rip * pw * P.settling;
    imageStore(feld, ip, vec4(alpha, d, pw, 0.0));
}
