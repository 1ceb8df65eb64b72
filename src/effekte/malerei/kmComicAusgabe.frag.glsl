// Comic: four soft tone steps with strong colours, Ben-Day dots on a
// 45-degree screen in the mid-tones, ink contours and deep shadows; the
// manga variant in grey.
#include "kmKopf.glsl"
layout(binding = 0) uniform sampler2D flach;
layout(binding = 1) uniform sampler2D feinA;
layout(binding = 2) uniform sampler2D grobB;

float kmStufen(float l, float n, float b) {
    return (floor(l * n) + smoothstep(0.5 - b, 0.5 + b, fract(l * n))) / n;
}

void main() {
    float m = u.extra.x;
    float raster = u.extra.y;
    float manga = u.extra.z;
    vec2 p = uv * u.groesse;
    vec3 c = lin(flach, uv).rgb;
    float l = kmLuma(c);
    float ton = kmStufen(saturate(1.1 * l), 4.0, 0.12);
    vec3 farbton = kmSaettigung(c * (ton + 0.06) / max(l, 0.04), 1.55);
    farbton = mix(farbton, vec3(ton), manga);

    float w = raster * m;
    vec2 q = vec2(p.x + p.y, p.y - p.x) * 0.70710678 / w;
    float d = length(fract(q) - 0.5) * w;
    float dunkel = 1.0 - l;
    float radius = 0.62 * w * sqrt(saturate(1.15 * dunkel));
    float punkt = 1.0 - smoothstep(radius - 0.7, radius + 0.7, d);
    float mitte = smoothstep(0.2, 0.36, dunkel) * (1.0 - smoothstep(0.62, 0.8, dunkel));

    vec3 papier = mix(vec3(1.0, 0.97, 0.9), vec3(0.97), manga);
    vec3 hell = mix(papier, farbton, 0.25);
    vec3 punktFarbe = mix(0.85 * farbton, vec3(0.12), manga);
    vec3 o = mix(farbton, mix(hell, punktFarbe, punkt), mitte);

    float kontur = kmKante(lin(feinA, uv).a, lin(grobB, uv).a, 0.008, 0.02);
    float schatten = 1.0 - smoothstep(0.1, 0.16, l);
    o = mix(o, vec3(0.05, 0.04, 0.06), max(kontur, schatten));
    farbe = vec4(clamp(o, 0.01, 1.0), 1.0);
}
