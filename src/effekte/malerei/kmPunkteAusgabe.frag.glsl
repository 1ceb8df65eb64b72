// Pointillism: two offset layers of oblong, slanted dabs on canvas, each
// one colour taken at its centre; some dabs turn to a neighbouring or the
// complementary hue while keeping their brightness.
#include "kmKopf.glsl"
layout(binding = 0) uniform sampler2D bild;
layout(binding = 1) uniform sampler2D kachel;

void main() {
    float m = u.extra.x;
    float abstand = u.extra.y * m;
    bool komplementaer = u.extra.z > 0.5;
    vec2 p = uv * u.groesse;
    vec3 o = vec3(0.95, 0.93, 0.87) * (0.95 + 0.07 * kmKachelFbm(kachel, p, 3.0 * m));

    for (int k = 0; k < 2; ++k) {
        vec2 v = vec2(0.5) * float(k);
        vec2 x = p / abstand + v;
        vec2 basis = floor(x);
        float bestes = -1.0;
        vec4 hB = vec4(0.0);
        vec2 ctrB = vec2(0.0);
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                vec2 z = basis + vec2(i, j);
                vec4 h = kmZufall(kachel, z + vec2(257.0, 131.0) * float(k));
                vec2 ctr = z + 0.5 + 0.7 * (h.xy - 0.5);
                vec2 d = (x - ctr) * abstand;
                vec2 e = vec2(0.85 * d.x + 0.3 * d.y, 1.1 * d.y - 0.2 * d.x);
                float r = abstand * (0.5 + 0.16 * h.z);
                float a = 1.0 - smoothstep(r - 0.9, r + 0.5, length(e));
                bool besser = a > bestes;
                bestes = besser ? a : bestes;
                hB = besser ? h : hB;
                ctrB = besser ? ctr : ctrB;
            }

        vec3 c = lin(bild, saturate((ctrB - v) * abstand / u.groesse)).rgb;
        float l = kmLuma(c);
        vec3 rein = kmSaettigung(c, 1.6);
        float w = hB.w;
        vec3 gegen = l < 0.5 ? kmFarbton(rein, 3.14159) : mix(rein, vec3(1.0, 0.93, 0.55), 0.7);
        vec3 t = w < 0.13 ? kmFarbton(rein, 0.5)
               : (w < 0.26 ? kmFarbton(rein, -0.5) : ((komplementaer && w > 0.93) ? gegen : rein));
        t = saturate(t * (l + 0.03) / (kmLuma(t) + 0.03));

        float struktur = 0.92 + 0.14 * kmKachel(kachel, p + vec2(97.0) * float(k), 1.6 * m).x;
        o = mix(o, saturate(t * struktur), (k == 0 ? 1.0 : 0.85) * bestes);
    }
    farbe = vec4(clamp(o, 0.01, 1.0), 1.0);
}
