// The glitch-retro family's shared block, in front of every member's kernels.
// Colours are 0..255 values here and follow 8-bit image arithmetic: reads
// are rounded to whole levels, grey is 15-bit fixed point, outputs saturate.
// Per-pass records are the four-float list `d` at storage buffer 1.

layout(std430, binding = 1) readonly buffer GrDaten { vec4 d[]; };

// PCG3D: three 32-bit words mixed together (wrapping arithmetic).
uvec3 grPcg(uvec3 v) {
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
uvec3 grWorte(vec3 v) { return uvec3(ivec3(v)); }

float grZufall(uvec3 v) { return float(grPcg(v).x >> 8u) / 16777216.0; }
vec3 grZufall3(uvec3 v) { return vec3(grPcg(v) >> 8u) / 16777216.0; }

// Standard normal by Box-Muller from one hash.
float grGauss(uvec3 v) {
    uvec3 h = grPcg(v);
    float a = max(float(h.x >> 8u) / 16777216.0, 1e-7);
    float b = float(h.y >> 8u) / 16777216.0;
    return sqrt(-2.0 * log(a)) * cos(6.2831853 * b);
}

// Remainder moved into [0, m), m > 0.
float grMod(float a, float m) {
    float r = a - m * floor(a / m);
    return r >= m ? r - m : (r < 0.0 ? r + m : r);
}
int grMod(int a, int m) { return modPos(a, m); }

ivec2 grGroesse(sampler2D t) { return textureSize(t, 0); }

// round(rgb x 255) at p, clamped to the picture (edge pixels repeat).
vec3 grLies(sampler2D t, ivec2 p) {
    ivec2 n = textureSize(t, 0);
    return rundeWeg(texelFetch(t, clamp(p, ivec2(0), n - 1), 0).rgb * 255.0);
}
// Black outside the picture.
vec3 grLiesNull(sampler2D t, ivec2 p) {
    ivec2 n = textureSize(t, 0);
    bool aussen = any(lessThan(p, ivec2(0))) || any(greaterThanEqual(p, n));
    return aussen ? vec3(0.0) : grLies(t, p);
}
// Mirror without repeating the edge pixel.
int grSpiegel(int i, int n) {
    if (n <= 1) return 0;
    int p = 2 * n - 2;
    i = modPos(i, p);
    return i < n ? i : p - i;
}
vec3 grLiesSpiegel(sampler2D t, ivec2 p) {
    ivec2 n = textureSize(t, 0);
    return grLies(t, ivec2(grSpiegel(p.x, n.x), grSpiegel(p.y, n.y)));
}
vec3 grLiesRand(sampler2D t, ivec2 p, int rand) {
    return rand == 1 ? grLiesNull(t, p) : (rand == 2 ? grLiesSpiegel(t, p) : grLies(t, p));
}

// Bilinear at q (pixel centres at whole numbers); rand 0: repeated edge,
// 1: black border, 2: mirror. Not rounded.
vec3 grBilinear(sampler2D t, vec2 q, int rand) {
    vec2 f = floor(q);
    vec2 a = q - f;
    ivec2 i = ivec2(f);
    vec3 c00 = grLiesRand(t, i, rand);
    vec3 c10 = grLiesRand(t, i + ivec2(1, 0), rand);
    vec3 c01 = grLiesRand(t, i + ivec2(0, 1), rand);
    vec3 c11 = grLiesRand(t, i + ivec2(1, 1), rand);
    return mix(mix(c00, c10, a.x), mix(c01, c11, a.x), a.y);
}

vec4 grAus(vec3 c) { return vec4(clamp(rundeWeg(c), 0.0, 255.0) / 255.0, 1.0); }

// 15-bit fixed-point grey of the truncated channels.
float grGrau(vec3 c) {
    ivec3 i = ivec3(c);
    return float((9798 * i.r + 19235 * i.g + 3735 * i.b + 16384) >> 15);
}

// RGB 0..255 to 8-bit HSV with hue 0..179.
vec3 grHsv(vec3 c) {
    float v = max(c.r, max(c.g, c.b));
    float m = min(c.r, min(c.g, c.b));
    float dd = v - m;
    float s = v > 0.0 ? rundeWeg(255.0 * dd / v) : 0.0;
    float h = 0.0;
    if (dd > 0.0) {
        if (v == c.r) h = 60.0 * (c.g - c.b) / dd;
        else if (v == c.g) h = 120.0 + 60.0 * (c.b - c.r) / dd;
        else h = 240.0 + 60.0 * (c.r - c.g) / dd;
        if (h < 0.0) h += 360.0;
    }
    h = rundeWeg(h / 2.0);
    if (h >= 180.0) h -= 180.0;
    return vec3(h, s, v);
}

// The inverse of grHsv.
vec3 grRgb(vec3 hsv) {
    float h = 2.0 * hsv.x;
    float s = hsv.y / 255.0;
    float v = hsv.z / 255.0;
    float hh = h / 60.0;
    int sektor = modPos(int(floor(hh)), 6);
    float f = hh - floor(hh);
    float p = v * (1.0 - s);
    float q = v * (1.0 - s * f);
    float t = v * (1.0 - s * (1.0 - f));
    vec3 r = sektor == 0 ? vec3(v, t, p)
           : sektor == 1 ? vec3(q, v, p)
           : sektor == 2 ? vec3(p, v, t)
           : sektor == 3 ? vec3(p, q, v)
           : sektor == 4 ? vec3(t, p, v)
           : vec3(v, p, q);
    return rundeWeg(r * 255.0);
}

// Area average of t over target pixel `ziel` of a zg-sized target: each
// covered source pixel weighs by its covered fraction. With `grau` the
// 15-bit grey of each pixel is averaged (in all three channels).
vec3 grFlaeche(sampler2D t, ivec2 ziel, ivec2 zg, bool grau) {
    ivec2 n = textureSize(t, 0);
    vec2 s = vec2(n) / vec2(zg);
    vec2 a = vec2(ziel) * s;
    vec2 e = a + s;
    ivec2 i0 = max(ivec2(floor(a)), ivec2(0));
    ivec2 i1 = min(ivec2(ceil(e)), n);
    vec3 summe = vec3(0.0);
    for (int y = i0.y; y < i1.y; ++y) {
        float wy = min(e.y, float(y + 1)) - max(a.y, float(y));
        for (int x = i0.x; x < i1.x; ++x) {
            float wx = min(e.x, float(x + 1)) - max(a.x, float(x));
            vec3 c = rundeWeg(texelFetch(t, ivec2(x, y), 0).rgb * 255.0);
            summe += (grau ? vec3(grGrau(c)) : c) * (wx * wy);
        }
    }
    return summe / (s.x * s.y);
}
