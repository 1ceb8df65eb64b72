// Water ripples: ring waves of drops falling onto water, a stream of drops
// placed by a hash of their number and up to eight drops from bass hits.
// rvP[0] = (period P, kind, displacement, sound drops), rvP[1] = (t, aspect, 0, 0),
// then (centre x, centre y, start, amplitude) per sound drop and after them
// per stream drop (ceil(4.5 / P) + 1 of them).
#include "rvKopf.glsl"

// Adds the ring of one drop (centre c, age a, amplitude m) to the height h
// and its gradient gr.
void rvRing(vec2 q, vec2 c, float a, float m, inout float h, inout vec2 gr) {
    // Only for 0 < a <= 4.5; a weight, not a branch, which a software
    // rasteriser would run masked for every ring.
    float lebt = (a > 0.0 && a <= 4.5) ? 1.0 : 0.0;
    a = clamp(a, 0.0, 4.5);
    vec2 d = q - c;
    float r = length(d) + 1e-5;
    float x = r - 0.24 * a;  // the front runs at 0.24 picture heights per second
    float b = 0.025 + 0.045 * a;
    // exp(-x^2 / b^2) exp(-0.6 a) as one exponential.
    float e = lebt * m * exp(-x * x / (b * b) - 0.6 * a) / (1.0 + 2.0 * r);
    const float k = 150.0;
    float s = sin(k * x);
    h += e * s;
    gr += e * (k * cos(k * x) - 2.0 * x / (b * b) * s) * d / r;
}

void main() {
    vec2 g = u.groesse;
    vec4 p0 = rvP[0];
    vec4 p1 = rvP[1];
    vec2 q = rvMitte(gl_FragCoord.xy, g);
    float h = 0.0;
    vec2 gr = vec2(0.0);
    // Never beyond the records the buffer holds.
    int ton = min(int(p0.w + 0.5), 8);
    int strom = min(int(ceil(4.5 / p0.x)) + 1, 26 - 2 - ton);
    for (int i = 0; i < ton + strom; ++i) {
        vec4 tr = rvP[2 + i];
        rvRing(q, tr.xy, p1.x - tr.z, tr.w, h, gr);
    }

    vec2 quelle = q - gr * p0.z;
    vec3 c = rvHole(rvMipRand, quelle, dFdx(quelle), dFdy(quelle), g);

    // Shine of the water surface.
    vec3 normal = normalize(vec3(-0.0035 * gr, 1.0));
    vec3 L = normalize(vec3(0.0, -0.75, 0.62));
    vec3 refl = reflect(vec3(0.0, 0.0, -1.0), normal);
    float s1 = max(dot(refl, L), 0.0);
    float s2 = s1 * s1;
    float s16 = rvHoch8(s2);
    float spec = s16 * s16 * s16 * s2;  // s1^50
    c *= 1.0 + 0.6 * dot(normal.xy, L.xy);
    c += 0.5 * spec * saturate(0.03 * length(gr));
    farbe = vec4(saturate(c), 1.0);
}
