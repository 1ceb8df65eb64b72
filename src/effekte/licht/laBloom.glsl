// The glow's shared functions: display values to scene light and back, and
// the 13-tap downsampling filter.
#include "laHilfen.glsl"

// Display white becomes about 16 times brighter scene light.
vec3 laAufweiten(vec3 c) {
    float l = laLum(c);
    float e = l / max(1.0 - 0.94 * min(l, 1.0), 0.06);
    return c * e / max(l, 1e-4);
}

// The inverse of laAufweiten.
vec3 laEinpassen(vec3 h) { return h / (1.0 + 0.94 * laLum(max(h, 0.0))); }

vec3 laBloomProbe(sampler2D t, vec2 p, bool vor) {
    vec3 c = lin(t, p).rgb;
    return vor ? laAufweiten(laLinear(c)) : c;
}

// 13 taps in five boxes; with `vor` (the first level) a Karis average, so
// single very bright pixels count less and highlights do not twinkle.
vec3 laBloom13(sampler2D t, vec2 p, vec2 px, bool vor) {
    vec3 A = laBloomProbe(t, p + px * vec2(-2, -2), vor);
    vec3 B = laBloomProbe(t, p + px * vec2(0, -2), vor);
    vec3 C = laBloomProbe(t, p + px * vec2(2, -2), vor);
    vec3 D = laBloomProbe(t, p + px * vec2(-2, 0), vor);
    vec3 E = laBloomProbe(t, p, vor);
    vec3 F = laBloomProbe(t, p + px * vec2(2, 0), vor);
    vec3 G = laBloomProbe(t, p + px * vec2(-2, 2), vor);
    vec3 H = laBloomProbe(t, p + px * vec2(0, 2), vor);
    vec3 I = laBloomProbe(t, p + px * vec2(2, 2), vor);
    vec3 J = laBloomProbe(t, p + px * vec2(-1, -1), vor);
    vec3 K = laBloomProbe(t, p + px * vec2(1, -1), vor);
    vec3 L = laBloomProbe(t, p + px * vec2(-1, 1), vor);
    vec3 M = laBloomProbe(t, p + px * vec2(1, 1), vor);
    vec3 b0 = 0.25 * (J + K + L + M);
    vec3 b1 = 0.25 * (A + B + D + E);
    vec3 b2 = 0.25 * (B + C + E + F);
    vec3 b3 = 0.25 * (D + E + G + H);
    vec3 b4 = 0.25 * (E + F + H + I);
    if (!vor) return 0.5 * b0 + 0.125 * (b1 + b2 + b3 + b4);
    float g0 = 0.5 / (1.0 + laLum(b0));
    float g1 = 0.125 / (1.0 + laLum(b1));
    float g2 = 0.125 / (1.0 + laLum(b2));
    float g3 = 0.125 / (1.0 + laLum(b3));
    float g4 = 0.125 / (1.0 + laLum(b4));
    return (g0 * b0 + g1 * b1 + g2 * b2 + g3 * b3 + g4 * b4) / (g0 + g1 + g2 + g3 + g4);
}
