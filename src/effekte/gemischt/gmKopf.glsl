// The mixed family's kernel head: OpenCV's 8-bit integer rules (border
// reflection, fixed-point grey, 1/32 sub-pixel bilinear sampling, linear and
// area resizing, Sobel, 8-bit HSV) and the family's hashes. Pixel values are
// 0..255 where a function says so, else 0..1.

// i mod p made non-negative (p > 0) without integer division, which llvmpipe
// runs lane by lane: the float quotient is off by at most one for the
// positions gmGanz lets through, and the two corrections mend that.
int gmModPos(int i, int p) {
    int r = i - p * int(floor(float(i) / float(p)));
    r += r < 0 ? p : 0;
    r += r < 0 ? p : 0;
    r -= r >= p ? p : 0;
    r -= r >= p ? p : 0;
    return r;
}

// Index reflection with the edge pixel repeated (BORDER_REFLECT, "fedcba|abcdef").
int gmSpiegel(int i, int n) {
    if (n <= 1) return 0;
    int p = 2 * n;
    i = gmModPos(i, p);
    return i < n ? i : p - 1 - i;
}

// Reflection without repeating the edge pixel (BORDER_REFLECT_101, "gfedcb|abcdefgh").
int gmSpiegel101(int i, int n) {
    if (n <= 1) return 0;
    int p = 2 * n - 2;
    i = gmModPos(i, p);
    return i < n ? i : p - i;
}

float gmMod(float a, float b) { return a - b * floor(a / b); }

// The published PCG hash (32-bit, wrapping).
uint gmPcg(uint v) {
    uint s = v * 747796405u + 2891336453u;
    uint w = ((s >> ((s >> 28u) + 4u)) ^ s) * 277803737u;
    return (w >> 22u) ^ w;
}

// Per-frame seed of stream k, from the frame's random number and counter.
uint gmSaat(uint k) { return gmPcg(floatBitsToUint(u.zufall.x) ^ gmPcg(uint(u.bild) * 7919u + k)); }

// Uniform in [0, 1).
float gmEinheit(uint v) { return float(gmPcg(v) >> 8u) / 16777216.0; }

// Standard normal (Box-Muller).
float gmNormal(uint v) {
    float a = max(gmEinheit(v), 1e-7);
    float b = gmEinheit(v ^ 0x68bc21ebu);
    return sqrt(-2.0 * log(a)) * cos(6.2831853 * b);
}

// round(a / b), half away from zero, for b > 0 (exact in integers).
int gmRundeQuot(int a, int b) {
    int q = (2 * abs(a) + b) / (2 * b);
    return a < 0 ? -q : q;
}

// OpenCV's fixed-point RGB-to-grey of 8-bit pictures (c: colour 0..1; result 0..255).
int gmGrau8(vec3 c) {
    ivec3 v = ivec3(rundeWeg(saturate(c) * 255.0));
    return (v.r * 4899 + v.g * 9617 + v.b * 1868 + 8192) >> 14;
}

// Sub-pixel positions far outside any picture still give a valid index.
ivec2 gmGanz(vec2 f) { return ivec2(clamp(f, vec2(-16777216.0), vec2(16777216.0))); }

// Bilinear sampling on the 1/32 sub-pixel grid with reflected borders (remap
// and warpAffine with INTER_LINEAR, BORDER_REFLECT); p in pixels, centres at
// whole numbers; not rounded.
vec4 gmRemap(sampler2D t, vec2 p) {
    ivec2 n = textureSize(t, 0);
    vec2 q = rundeWeg(32.0 * p);
    vec2 f = floor(q / 32.0);
    vec2 a = (q - 32.0 * f) / 32.0;
    ivec2 i = gmGanz(f);
    int x0 = gmSpiegel(i.x, n.x);
    int x1 = gmSpiegel(i.x + 1, n.x);
    int y0 = gmSpiegel(i.y, n.y);
    int y1 = gmSpiegel(i.y + 1, n.y);
    vec4 c00 = texelFetch(t, ivec2(x0, y0), 0);
    vec4 c10 = texelFetch(t, ivec2(x1, y0), 0);
    vec4 c01 = texelFetch(t, ivec2(x0, y1), 0);
    vec4 c11 = texelFetch(t, ivec2(x1, y1), 0);
    return mix(mix(c00, c10, a.x), mix(c01, c11, a.x), a.y);
}

// resize with INTER_LINEAR: target pixel p, verh = source size / target size;
// all four channels, not rounded.
vec4 gmLinear(sampler2D t, vec2 p, vec2 verh) {
    ivec2 n = textureSize(t, 0);
    vec2 s = (p + 0.5) * verh - 0.5;
    vec2 f = floor(s);
    vec2 a = s - f;
    a = mix(a, vec2(0.0), lessThan(s, vec2(0.0)));
    ivec2 i = gmGanz(f);
    ivec2 i0 = clamp(i, ivec2(0), n - 1);
    ivec2 i1 = clamp(i + 1, ivec2(0), n - 1);
    vec4 c00 = texelFetch(t, ivec2(i0.x, i0.y), 0);
    vec4 c10 = texelFetch(t, ivec2(i1.x, i0.y), 0);
    vec4 c01 = texelFetch(t, ivec2(i0.x, i1.y), 0);
    vec4 c11 = texelFetch(t, ivec2(i1.x, i1.y), 0);
    return mix(mix(c00, c10, a.x), mix(c01, c11, a.x), a.y);
}

// resize with INTER_AREA for reduction of an 8-bit picture: target pixel o,
// f = source size / target size (at least 1); result 0..255, rounded. Each
// sample is taken as its whole 8-bit value, so integer scales sum exactly.
vec4 gmFlaeche(sampler2D t, ivec2 o, vec2 f) {
    ivec2 n = textureSize(t, 0);
    vec2 a0 = vec2(o) * f;
    vec2 a1 = a0 + f;
    vec4 summe = vec4(0.0);
    for (int y = int(floor(a0.y)); float(y) < a1.y - 0.0001; ++y) {
        float wy = min(a1.y, float(y + 1)) - max(a0.y, float(y));
        for (int x = int(floor(a0.x)); float(x) < a1.x - 0.0001; ++x) {
            float wx = min(a1.x, float(x + 1)) - max(a0.x, float(x));
            vec4 c = rundeWeg(texelFetch(t, min(ivec2(x, y), n - 1), 0) * 255.0);
            summe += c * (wx * wy);
        }
    }
    return rundeWeg(summe / (f.x * f.y));
}

// No limit for gmSobel.
const float gmOhneDeckel = 3.0e38;

// 3 x 3 Sobel of channel r with BORDER_REFLECT_101; every sample first
// limited to at most `deckel`. Result (gx, gy).
vec2 gmSobel(sampler2D t, ivec2 p, float deckel) {
    ivec2 n = textureSize(t, 0);
    float v[9];
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            ivec2 q = ivec2(gmSpiegel101(p.x + i, n.x), gmSpiegel101(p.y + j, n.y));
            v[(j + 1) * 3 + (i + 1)] = min(texelFetch(t, q, 0).r, deckel);
        }
    float gx = (v[2] + 2.0 * v[5] + v[8]) - (v[0] + 2.0 * v[3] + v[6]);
    float gy = (v[6] + 2.0 * v[7] + v[8]) - (v[0] + 2.0 * v[1] + v[2]);
    return vec2(gx, gy);
}

// One direction (1, 0) or (0, 1) of OpenCV's separable Gaussian: taps -radius..radius
// weighted exp(-i^2 / zweiSigma2), normalised by their sum, BORDER_REFLECT_101.
vec4 gmGauss(sampler2D t, ivec2 p, ivec2 richtung, int radius, float zweiSigma2) {
    // richtung is (1, 0) or (0, 1): only that coordinate is reflected.
    ivec2 n = textureSize(t, 0);
    int laenge = n.x * richtung.x + n.y * richtung.y;
    int ort = p.x * richtung.x + p.y * richtung.y;
    vec4 summe = vec4(0.0);
    float gewichte = 0.0;
    for (int i = -radius; i <= radius; ++i) {
        float w = exp(-float(i * i) / zweiSigma2);
        ivec2 q = p + (gmSpiegel101(ort + i, laenge) - ort) * richtung;
        summe += w * texelFetch(t, q, 0);
        gewichte += w;
    }
    return summe / gewichte;
}

// OpenCV's 8-bit RGB-to-HSV: c = (r, g, b) 0..255; result H 0..179, S, V 0..255.
ivec3 gmRgbHsv8(ivec3 c) {
    int v = max(c.r, max(c.g, c.b));
    int mn = min(c.r, min(c.g, c.b));
    int d = v - mn;
    int s = v > 0 ? gmRundeQuot(255 * d, max(v, 1)) : 0;
    int h = 0;
    if (d != 0) {
        h = v == c.r ? c.g - c.b : (v == c.g ? c.b - c.r + 2 * d : c.r - c.g + 4 * d);
        h = gmRundeQuot(30 * h, max(d, 1));
        if (h < 0) h += 180;
    }
    return ivec3(h, s, v);
}

// 8-bit HSV (H 0..179) to (r, g, b) rounded to whole numbers 0..255.
ivec3 gmHsv8Rgb(ivec3 hsv) {
    float h = 2.0 * float(hsv.x) / 60.0;
    float s = float(hsv.y) / 255.0;
    float v = float(hsv.z) / 255.0;
    if (s == 0.0) return ivec3(rundeWeg(255.0 * v));
    h = h - 6.0 * floor(h / 6.0);
    if (h >= 6.0) h -= 6.0;
    float k = floor(h);
    float f = h - k;
    float tab[4] = float[4](v, v * (1.0 - s), v * (1.0 - s * f), v * (1.0 - s * (1.0 - f)));
    // Per sector k: the entries of tab for blue, green and red.
    const ivec3 sektor[6] = ivec3[6](ivec3(1, 3, 0), ivec3(1, 0, 2), ivec3(3, 0, 1), ivec3(0, 2, 1), ivec3(0, 1, 3),
                                     ivec3(2, 1, 0));
    ivec3 w = sektor[clamp(int(k), 0, 5)];
    return ivec3(rundeWeg(255.0 * vec3(tab[w.z], tab[w.y], tab[w.x])));
}
