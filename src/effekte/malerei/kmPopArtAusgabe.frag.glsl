// Pop-art: the picture repeated in tiles, each posterised into four colours
// of its own palette, a black screen-print layer slightly out of register
// per tile, and light joints between the tiles.
#include "kmKopf.glsl"
layout(binding = 0) uniform sampler2D feinA;
layout(binding = 1) uniform sampler2D grobB;
layout(binding = 2) uniform sampler2D kachel;

// Three sets of four tile palettes, four tones each from dark to light.
const vec3 kmPalette[48] = vec3[48](
    vec3(0.10, 0.10, 0.35), vec3(0.90, 0.20, 0.55), vec3(1.00, 0.55, 0.15), vec3(1.00, 0.92, 0.30),
    vec3(0.05, 0.30, 0.20), vec3(0.10, 0.70, 0.75), vec3(1.00, 0.55, 0.70), vec3(1.00, 0.97, 0.60),
    vec3(0.30, 0.05, 0.40), vec3(0.95, 0.15, 0.20), vec3(0.45, 0.75, 1.00), vec3(0.75, 1.00, 0.80),
    vec3(0.15, 0.08, 0.05), vec3(0.15, 0.35, 0.95), vec3(1.00, 0.85, 0.10), vec3(1.00, 0.75, 0.85),
    vec3(0.05, 0.00, 0.20), vec3(1.00, 0.00, 0.60), vec3(0.00, 1.00, 0.90), vec3(1.00, 1.00, 0.20),
    vec3(0.10, 0.00, 0.15), vec3(0.40, 0.00, 1.00), vec3(1.00, 0.30, 0.00), vec3(0.30, 1.00, 0.30),
    vec3(0.00, 0.10, 0.20), vec3(0.00, 0.60, 1.00), vec3(1.00, 0.00, 0.30), vec3(1.00, 0.90, 0.90),
    vec3(0.15, 0.00, 0.00), vec3(1.00, 0.20, 0.00), vec3(0.80, 0.00, 1.00), vec3(0.00, 1.00, 0.60),
    vec3(0.35, 0.30, 0.50), vec3(0.95, 0.60, 0.70), vec3(0.60, 0.85, 0.90), vec3(1.00, 0.97, 0.85),
    vec3(0.30, 0.45, 0.40), vec3(0.70, 0.85, 0.60), vec3(1.00, 0.80, 0.60), vec3(0.98, 0.95, 1.00),
    vec3(0.45, 0.30, 0.35), vec3(0.80, 0.70, 0.95), vec3(0.95, 0.90, 0.55), vec3(0.85, 1.00, 0.95),
    vec3(0.30, 0.35, 0.50), vec3(0.60, 0.75, 0.95), vec3(1.00, 0.70, 0.75), vec3(1.00, 1.00, 0.85));

void main() {
    float m = u.extra.x;
    float n = u.extra.y;
    int satz = clamp(zuInt(u.extra.z), 0, 2);
    vec2 p = uv * u.groesse;

    vec2 zelle = floor(uv * n);
    vec2 lokal = fract(uv * n);
    ivec2 iz = ivec2(zelle);
    int index = n > 2.5 ? modPos(iz.x + 2 * iz.y, 4) : modPos(iz.x + 3 * iz.y, 4);
    int basis = 16 * satz + 4 * index;

    float l = saturate((lin(feinA, lokal).a - 0.12) / 0.72);
    vec3 o = kmPalette[basis];
    o = mix(o, kmPalette[basis + 1], smoothstep(0.275, 0.325, l));
    o = mix(o, kmPalette[basis + 2], smoothstep(0.475, 0.525, l));
    o = mix(o, kmPalette[basis + 3], smoothstep(0.675, 0.725, l));

    vec2 versatz = vec2(fract(sin(dot(zelle, vec2(12.9, 78.2))) * 43758.5),
                        fract(sin(dot(zelle, vec2(39.3, 11.1))) * 24634.6)) - 0.5;
    versatz *= 7.0 * m / u.groesse * n;
    float la = lin(feinA, lokal + versatz).a;
    float lb = lin(grobB, lokal + versatz).a;
    float schwarz = max(kmKante(la, lb, 0.01, 0.025), 1.0 - smoothstep(0.17, 0.22, saturate((la - 0.12) / 0.72))) *
                    (0.88 + 0.12 * kmKachel(kachel, p, 1.4 * m).x);
    o = mix(o, vec3(0.06, 0.05, 0.07), schwarz);
    o *= 0.95 + 0.07 * kmKachel(kachel, p + 77.0, 3.0 * m).y;

    vec2 kante = min(lokal, 1.0 - lokal) * u.groesse / n;
    float fuge = n < 1.5 ? 0.0 : 1.0 - smoothstep(m, 2.5 * m, min(kante.x, kante.y));
    o = mix(o, vec3(0.96, 0.95, 0.93), fuge);
    farbe = vec4(clamp(o, 0.01, 1.0), 1.0);
}
