// Sagging (age > 0) or youthful proportions (age < 0): every crop pixel of
// "A" reads "klein" at an offset that fades out towards the face's rim.
#include "gs_gemeinsam.glsl"
#include "alt_gemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D klein;
layout(binding = 1, rgba16f) uniform writeonly image2D A;
layout(std430, binding = 1) readonly buffer Daten { GDaten d; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    vec2 p = vec2(g);
    vec2 uv = gs_uv(p, d);
    float a = d.p[0].x;
    vec2 s = vec2(0.0);
    if (a > 0.0) {
        for (int i = 0; i < 2; ++i) {
            float seite = i == 0 ? -1.0 : 1.0;
            float e = exp(-(alt_quadrat((uv.x - 0.27 * seite) / 0.14) + alt_quadrat((uv.y - 0.3) / 0.16)));
            s.y -= 0.07 * a * e;
            s.x += 0.012 * seite * a * e;
        }
        float cu = abs(uv.x) - 0.17, cv = uv.y - 0.27;
        s.y -= 0.025 * a * exp(-(cu * cu / 0.004 + cv * cv / 0.004));
    } else if (a < 0.0) {
        float y = -a;
        s += alt_beule(uv, d.p[1].xy, 0.1, 0.35 * y) + alt_beule(uv, d.p[1].zw, 0.1, 0.35 * y) +
             alt_beule(uv, vec2(0.0, 0.1), 0.08, -0.25 * y);
        float kinn = clamp((uv.y - 0.3) / 0.3, 0.0, 1.0) * exp(-alt_quadrat(uv.x / 0.4));
        s.y += 0.05 * y * kinn;
    }
    float rand = clamp((1.15 - sqrt(alt_quadrat(uv.x / 0.55) + alt_quadrat((uv.y - 0.05) / 0.72))) / 0.25, 0.0, 1.0);
    vec2 versatz = (s.x * d.geo1.zw + s.y * d.geo2.xy) * d.geo2.z * rand;
    vec3 c = gs_bilinear(klein, p + versatz, d.box).rgb;
    imageStore(A, g + ivec2(d.box.xy), vec4(roundEven(255.0 * c) / 255.0, 1.0));
}
