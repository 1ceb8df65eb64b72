// Piecewise-affine mesh warp: every crop pixel takes the source position of
// the last triangle that holds it (target corners rounded), read bilinearly
// inside the source region u.extra. Uncovered pixels read (-1, -1).
#include "gs_gemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D quelle;
layout(binding = 1, rgba16f) uniform writeonly image2D nach;
layout(std430, binding = 1) readonly buffer Daten { GDaten d; };
// Header (count, 0, 0, 0), then 12 floats per triangle: three corners, then A...F.
layout(std430, binding = 2) readonly buffer Dreiecke { float dr[]; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    vec2 p = vec2(g);
    vec2 m = vec2(-1.0);
    int anzahl = int(dr[0]);
    for (int i = 0; i < anzahl; ++i) {
        int o = 4 + 12 * i;
        vec2 c0 = vec2(dr[o], dr[o + 1]), c1 = vec2(dr[o + 2], dr[o + 3]), c2 = vec2(dr[o + 4], dr[o + 5]);
        vec2 lo = min(c0, min(c1, c2)), hi = max(c0, max(c1, c2));
        if (p.x < lo.x || p.y < lo.y || p.x > hi.x || p.y > hi.y) continue;
        float k0 = gs_kreuz(c1 - c0, p - c0), k1 = gs_kreuz(c2 - c1, p - c1), k2 = gs_kreuz(c0 - c2, p - c2);
        if ((k0 >= 0.0 && k1 >= 0.0 && k2 >= 0.0) || (k0 <= 0.0 && k1 <= 0.0 && k2 <= 0.0))
            m = vec2(dr[o + 6] * p.x + dr[o + 7] * p.y + dr[o + 8], dr[o + 9] * p.x + dr[o + 10] * p.y + dr[o + 11]);
    }
    vec3 c = gs_bilinear(quelle, m, u.extra).rgb;
    imageStore(nach, g + ivec2(d.box.xy), vec4(roundEven(255.0 * c) / 255.0, 1.0));
}
