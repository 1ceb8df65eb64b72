// Light leaks. p[0] = (number, strength, colour 0 warm / 1 red / 2 rainbow,
// seed); p[1 + i] = leak i (centre x, y in uv, radius, brightness);
// p[5 + i] = (stretch, angle, time, -).
#include "fo_gemeinsam.glsl"
layout(binding = 0) uniform sampler2D bild;

void main() {
    vec2 a = vec2(u.groesse.x / u.groesse.y, 1.0);
    vec3 l = fo_bild(bild, uv);
    uint saat = uint(p[0].w);
    int n = min(int(p[0].x), 4);
    vec3 licht = vec3(0.0);
    for (int i = 0; i < n; ++i) {
        vec4 leck = p[1 + i];
        vec4 form = p[5 + i];
        vec2 d = (uv - leck.xy) * a;
        float cw = cos(form.y), sw = sin(form.y);
        vec2 q = vec2(dot(d, vec2(cw, sw)), dot(d, vec2(-sw, cw)));
        q.x /= form.x;
        float r2 = dot(q, q) / (leck.z * leck.z);
        float f = exp(-1.6 * r2);
        float s = 0.7 + 0.3 * fo_wert(vec2(9.0 * q.y, 1.5 * q.x + 0.4 * form.z), saat, uint(i + 11));
        vec3 c = vec3(1.0, 0.42, 0.1);
        if (p[0].z > 1.5) {
            float h = fract(1.3 * q.y + 0.6 * q.x + 0.15 * float(i));
            c = clamp(abs(mod(6.0 * h + vec3(0.0, 4.0, 2.0), 6.0) - 3.0) - 1.0, 0.0, 1.0) * vec3(1.0, 0.75, 0.6) +
                vec3(0.25, 0.08, 0.02);
        } else if (p[0].z > 0.5) {
            c = vec3(1.0, 0.13, 0.04);
        }
        licht += c * f * s * leck.w;
    }
    farbe = vec4(fo_srgb(fo_belichten(l, licht * p[0].y)), 1.0);
}
