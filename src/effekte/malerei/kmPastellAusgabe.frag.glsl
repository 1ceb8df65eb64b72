// Pastel: simplified colour smeared along the structure, chalk strokes
// catching on the tooth of tinted paper.
#include "kmKopf.glsl"
layout(binding = 0) uniform sampler2D flach;
layout(binding = 1) uniform sampler2D tensor;
layout(binding = 2) uniform sampler2D kachel;
layout(binding = 3) uniform sampler2D weich;

vec3 kmPapierton(float index) {
    if (index == 1.0) return vec3(0.58, 0.62, 0.67);
    if (index == 2.0) return vec3(0.19, 0.19, 0.22);
    return vec3(0.72, 0.63, 0.48);
}

void main() {
    float m = u.extra.x;
    vec2 px = 1.0 / u.groesse;
    vec2 p = uv * u.groesse;
    vec2 t = kmTangente(lin(tensor, uv));
    float sb = u.extra.y * m;

    float strich = 0.0, zahn = 0.0;
    for (int k = -3; k <= 3; ++k) {
        strich += kmKachel(kachel, p + t * 0.5 * sb * float(k) + 400.0, 0.6 * sb).y;
        zahn += kmKachel(kachel, p + t * 0.15 * sb * float(k), 3.4 * m).x;
    }
    strich = saturate(0.5 + 2.4 * (strich / 7.0 - 0.5));
    zahn = saturate(0.5 + 2.6 * (zahn / 7.0 - 0.5));

    vec2 zug = t * 0.5 * sb * px;
    vec3 c = 0.5 * (lin(flach, uv + zug).rgb + lin(flach, uv - zug).rgb);
    c = mix(c, lin(weich, uv).rgb, 0.6);
    vec3 pastell = kmSaettigung(mix(c, vec3(1.0), 0.08), 1.5);
    pastell = saturate(1.12 * (pastell - 0.5) + 0.5);
    vec3 kreide = pastell * (1.0 + 0.2 * (strich - 0.5)) + vec3(0.03, 0.01, -0.03) * (strich - 0.5);

    vec3 papier = kmPapierton(u.extra.z) * (0.9 + 0.16 * kmKachelFbm(kachel, p + 900.0, 2.6 * m));

    float dunkler = kmLuma(papier) - kmLuma(kreide);
    float druck = 0.74 + 0.55 * (zahn - 0.5) + 0.3 * (strich - 0.5) + 0.35 * smoothstep(0.25, 0.5, dunkler);
    float deckung = smoothstep(0.38, 0.58, druck);
    vec3 o = mix(papier, kreide, deckung);
    o = mix(o, kreide, 0.3 * (1.0 - deckung));
    farbe = vec4(clamp(o, 0.01, 1.0), 1.0);
}
