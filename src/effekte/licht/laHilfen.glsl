// Licht & Atmosphaere: gemeinsame Hilfen. The family's shared kernel block:
// the per-pass parameter records `w` (buffer 1), the scene measurement `z`
// (buffer 2), sRGB transfer, highlight shoulder, integer hashes (PCG3D),
// value and gradient noise, and the particles of snow and underwater.
// Everything here computes in linear light.

layout(std430, binding = 1) readonly buffer LaWerte { vec4 w[]; };
// z[0] brightest spot (u, v, value), z[1] light centroid (u, v, share),
// z[2] mean colour and luminance, z[3] mean brightness value and its spread,
// z[4] light colour.
layout(std430, binding = 2) buffer LaMessung { vec4 z[8]; };

const float LA_2HOCH24 = 16777216.0;

vec3 laLinear(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    vec3 klein = c / 12.92;
    vec3 gross = pow((c + 0.055) / 1.055, vec3(2.4));
    return mix(gross, klein, lessThanEqual(c, vec3(0.04045)));
}

vec3 laSRGB(vec3 l) {
    l = clamp(l, 0.0, 1.0);
    vec3 klein = l * 12.92;
    vec3 gross = 1.055 * pow(max(l, vec3(1e-7)), vec3(1.0 / 2.4)) - 0.055;
    return mix(gross, klein, lessThanEqual(l, vec3(0.0031308)));
}

// Width over height of the target.
float laAspekt() { return u.groesse.x / max(u.groesse.y, 1.0); }

float laLum(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }

// Highlights roll off above 0.8 instead of clipping.
vec3 laSchulter(vec3 x) {
    x = clamp(x, 0.0, 1000.0);
    vec3 oben = 0.8 + 0.2 * (1.0 - exp(-(x - 0.8) / 0.2));
    return mix(x, oben, greaterThan(x, vec3(0.8)));
}

// PCG3D: three 32-bit lanes mixed together.
uvec3 laPcg(uvec3 v) {
    v = v * 1664525u + 1013904223u;
    v.x += v.y * v.z;
    v.y += v.z * v.x;
    v.z += v.x * v.y;
    v ^= v >> 16u;
    v.x += v.y * v.z;
    v.y += v.z * v.x;
    v.z += v.x * v.y;
    return v;
}

float laEinheit(uint h) { return float(h >> 8u) / LA_2HOCH24; }

uvec3 laSchluessel(vec2 p, float saat) {
    return uvec3(uint(zuInt(floor(p.x))), uint(zuInt(floor(p.y))), uint(zuInt(saat)) * 7919u + 13u);
}

float laHash(vec2 p, float saat) { return laEinheit(laPcg(laSchluessel(p, saat)).x); }

vec4 laHash4(vec2 p, float saat) {
    uvec3 h = laPcg(laSchluessel(p, saat));
    uvec3 g = laPcg(h ^ uvec3(0x9E3779B9u, 0x85EBCA6Bu, 0xC2B2AE35u));
    return vec4(laEinheit(h.x), laEinheit(h.y), laEinheit(h.z), laEinheit(g.x));
}

// A standard normal number from a key (Box-Muller).
float laGauss(uvec3 v) {
    uvec3 h = laPcg(v);
    float a = max(laEinheit(h.x), 1e-7);
    float b = laEinheit(h.y);
    return sqrt(-2.0 * log(a)) * cos(6.2831853 * b);
}

uvec3 laEckSchluessel(ivec3 c, uint s) { return uvec3(c) + uvec3(0u, 0u, s * 0x9E3779B9u); }

float laEcke(ivec3 c, uint s) { return laEinheit(laPcg(laEckSchluessel(c, s)).x); }

ivec3 laGitter(vec3 i) { return ivec3(zuInt(i.x), zuInt(i.y), zuInt(i.z)); }

vec3 laQuintisch(vec3 f) { return f * f * f * (f * (f * 6.0 - 15.0) + 10.0); }

// 3-D value noise, 0...1.
float laWert3(vec3 p, float saat) {
    vec3 i = floor(p);
    vec3 f = p - i;
    vec3 g = laQuintisch(f);
    ivec3 c = laGitter(i);
    uint s = uint(zuInt(saat));
    float a0 = mix(laEcke(c, s), laEcke(c + ivec3(1, 0, 0), s), g.x);
    float a1 = mix(laEcke(c + ivec3(0, 1, 0), s), laEcke(c + ivec3(1, 1, 0), s), g.x);
    float b0 = mix(laEcke(c + ivec3(0, 0, 1), s), laEcke(c + ivec3(1, 0, 1), s), g.x);
    float b1 = mix(laEcke(c + ivec3(0, 1, 1), s), laEcke(c + ivec3(1, 1, 1), s), g.x);
    return mix(mix(a0, a1, g.y), mix(b0, b1, g.y), g.z);
}

// Four octaves of value noise, mean about 0.5.
float laFbm(vec3 p, float saat) {
    float summe = 0.0;
    float amp = 0.5;
    for (int i = 0; i < 4; ++i) {
        summe += amp * laWert3(p, saat + 17.0 * float(i));
        p = 2.03 * p + vec3(1.7, 9.2, 3.1);
        amp *= 0.5;
    }
    return summe / 0.9375;
}

float laGradEcke(ivec3 c, uint s, vec3 d) {
    vec3 g = vec3(laPcg(laEckSchluessel(c, s)) >> 8u) * (2.0 / LA_2HOCH24) - 1.0;
    return dot(g, d);
}

// 3-D gradient noise, about -1...1.
float laPerlin3(vec3 p, float saat) {
    vec3 i = floor(p);
    vec3 f = p - i;
    vec3 g = laQuintisch(f);
    ivec3 c = laGitter(i);
    uint s = uint(zuInt(saat));
    float a0 = mix(laGradEcke(c, s, f), laGradEcke(c + ivec3(1, 0, 0), s, f - vec3(1, 0, 0)), g.x);
    float a1 = mix(laGradEcke(c + ivec3(0, 1, 0), s, f - vec3(0, 1, 0)),
                   laGradEcke(c + ivec3(1, 1, 0), s, f - vec3(1, 1, 0)), g.x);
    float b0 = mix(laGradEcke(c + ivec3(0, 0, 1), s, f - vec3(0, 0, 1)),
                   laGradEcke(c + ivec3(1, 0, 1), s, f - vec3(1, 0, 1)), g.x);
    float b1 = mix(laGradEcke(c + ivec3(0, 1, 1), s, f - vec3(0, 1, 1)),
                   laGradEcke(c + ivec3(1, 1, 1), s, f - vec3(1, 1, 1)), g.x);
    return mix(mix(a0, a1, g.y), mix(b0, b1, g.y), g.z);
}

// Three octaves of gradient noise.
float laFbmG(vec3 p, float saat) {
    float summe = 0.0;
    float amp = 0.5;
    for (int i = 0; i < 3; ++i) {
        summe += amp * laPerlin3(p, saat + 23.0 * float(i));
        p = 2.07 * p + vec3(4.1, 1.9, 7.3);
        amp *= 0.5;
    }
    return summe;
}

// Distance measure to a regular n-gon of inradius 1, turned by `dreh`.
float laVieleck(vec2 p, float n, float dreh) {
    float seg = 6.28318530718 / n;
    float a = atan2S(p.y, p.x) - dreh;
    float b = a - seg * floor(a / seg + 0.5);
    return length(p) * cos(b);
}

float laStreckenAbstand(vec2 p, vec2 a, vec2 b) {
    vec2 ab = b - a;
    float l2 = dot(ab, ab);
    float t = l2 > 0.0 ? clamp(dot(p - a, ab) / l2, 0.0, 1.0) : 0.0;
    return length(p - (a + t * ab));
}

// The particles of one depth layer: a soft disc per occupied cell, streaked
// over 1/50 s and defocused by its distance from the focus, keeping its light.
float laFlocken(vec2 uvp, float a, float hoehePx, float tiefe, float fokus, float t, float dichte, vec2 zug,
                float taumel, float groesse, float saat, float schicht) {
    float zellen = 2.6 * tiefe;
    vec2 p = vec2(uvp.x * a, uvp.y) * zellen - zug * t;
    vec2 id = floor(p);
    vec2 q = p - id - 0.5;
    vec4 r = laHash4(id + vec2(57.0 * schicht, 131.0 * schicht), saat);
    if (r.w > dichte) return 0.0;
    vec2 c = (r.xy - 0.5) * 0.3 +
             taumel * vec2(sin(t * (0.7 + 0.6 * r.z) + 6.283 * r.x), 0.5 * sin(t * (1.1 + 0.5 * r.y) + 6.283 * r.z));
    float abst = laStreckenAbstand(q, c, c - zug * 0.02);
    float rad = groesse * (0.6 + 0.8 * r.z);
    float coc = 0.045 * abs(1.0 - tiefe / fokus);
    float pix = zellen / hoehePx;
    float R = sqrt(rad * rad + coc * coc + pix * pix);
    float spitze = (rad * rad + 0.25 * pix * pix) / (R * R);
    return spitze * (1.0 - smoothstep(0.45 * R, R, abst));
}
