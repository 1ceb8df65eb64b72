// Glitch-Dimension's block, after the family's: packed colours, mirrored
// reads that repeat the edge pixel, bilinear reads, cell centres of a
// pixelation and the vector shapes. Colours are 0..255 values.

vec3 grDimFarbe(float f) {
    uint v = uint(f);
    return vec3(float((v >> 16u) & 255u), float((v >> 8u) & 255u), float(v & 255u));
}

float grDimZufall(int x, int y, int s) { return grZufall(uvec3(ivec3(x, y, s))); }
vec3 grDimZufall3(int x, int y, int s) { return grZufall3(uvec3(ivec3(x, y, s))); }
float grDimGauss(int x, int y, int s) { return grGauss(uvec3(ivec3(x, y, s))); }

// Mirror that repeats the edge pixel.
int grRefl(int i, int n) {
    if (n <= 1) return 0;
    i = grMod(i, 2 * n);
    return i < n ? i : 2 * n - 1 - i;
}
vec3 grLiesRefl(sampler2D t, ivec2 p) {
    ivec2 n = textureSize(t, 0);
    return grLies(t, ivec2(grRefl(p.x, n.x), grRefl(p.y, n.y)));
}
vec3 grBilinearRefl(sampler2D t, vec2 q) {
    vec2 f = floor(q);
    vec2 a = q - f;
    ivec2 i = ivec2(f);
    vec3 c00 = grLiesRefl(t, i), c10 = grLiesRefl(t, i + ivec2(1, 0));
    vec3 c01 = grLiesRefl(t, i + ivec2(0, 1)), c11 = grLiesRefl(t, i + ivec2(1, 1));
    return mix(mix(c00, c10, a.x), mix(c01, c11, a.x), a.y);
}

// Bilinear inside the rectangle r (x1, y1 exclusive) at local position l.
vec3 grBilinearIn(sampler2D t, vec2 l, ivec4 r, bool schwarz) {
    ivec2 g = r.zw - r.xy;
    vec2 f = floor(l);
    vec2 a = l - f;
    vec3 c[4];
    for (int k = 0; k < 4; ++k) {
        ivec2 q = ivec2(f) + ivec2(k & 1, k >> 1);
        bool aussen = any(lessThan(q, ivec2(0))) || any(greaterThanEqual(q, g));
        vec3 w = grLies(t, r.xy + clamp(q, ivec2(0), g - 1));
        c[k] = (schwarz && aussen) ? vec3(0.0) : w;
    }
    return mix(mix(c[0], c[1], a.x), mix(c[2], c[3], a.x), a.y);
}

// The centre of local pixel l's cell when an area of size g has k cells per axis.
vec2 grPixelQuelle(ivec2 l, ivec2 g, ivec2 k) {
    vec2 b = min(floor(vec2(l * k) / vec2(g)), vec2(k - 1));
    return (b + 0.5) * vec2(g) / vec2(k) - 0.5;
}

float grLinieAbstand(vec2 p, vec2 a, vec2 b) {
    vec2 v = b - a;
    float t = clamp(dot(p - a, v) / max(dot(v, v), 1e-6), 0.0, 1.0);
    return length(p - a - t * v);
}

// Tile lists from record k > 0 on (tiles across and down, then one (first,
// end) record per tile of 16 x 16 pixels, then item numbers four to a
// record): only the items of p's tile are visited, as a CPU driver runs every
// branch of every item at every pixel otherwise. k = 0 visits all n items.
struct GrKacheln {
    bool liste;
    int von, bis, nummern;
};
GrKacheln grKacheln(ivec2 p, int k, int n) {
    GrKacheln t;
    t.liste = k > 0;
    vec4 kopf = d[max(k, 0)];
    int kx = int(kopf.x);
    ivec2 kt = p >> 4;
    bool da = t.liste && kt.x < kx && kt.y < int(kopf.y);
    vec4 bereich = d[da ? k + 1 + kt.y * kx + kt.x : 0];
    t.von = da ? int(bereich.x) : 0;
    t.bis = t.liste ? (da ? int(bereich.y) : 0) : n;
    t.nummern = t.liste ? k + 1 + kx * int(kopf.y) : 0;
    return t;
}
int grKachelNummer(GrKacheln t, int j) { return t.liste ? int(d[t.nummern + (j >> 2)][j & 3]) : j; }

// Paints the n shapes from record `basis` on; the last shape that covers p
// wins. Tile lists from record k on (k = 0: none).
bool grFormen(ivec2 p, int basis, int n, int k, inout vec3 c) {
    vec2 q = vec2(p);
    bool treffer = false;
    GrKacheln t = grKacheln(p, k, n);
    for (int j = t.von; j < t.bis; ++j) {
        int i = grKachelNummer(t, j);
        if (i < 0 || i >= n) continue;
        vec4 a = d[basis + 2 * i];
        vec4 b = d[basis + 2 * i + 1];
        int art = int(a.x);
        bool drin = false;
        if (art == 1) {
            float r = b.z > 1.0 ? (b.z + 1.0) / 2.0 : 0.5;
            vec2 s = a.yz, e = vec2(a.w, b.x);
            vec2 lo = min(s, e) - r, hi = max(s, e) + r;
            if (all(greaterThanEqual(q, lo)) && all(lessThanEqual(q, hi))) drin = grLinieAbstand(q, s, e) <= r;
        } else if (art == 2) {
            vec2 v = q - a.yz;
            drin = dot(v, v) <= a.w * a.w;
        } else if (art == 3) {
            vec2 v = q - a.yz;
            float w = b.y * 0.0174532925;
            vec2 r = vec2(v.x * cos(w) + v.y * sin(w), -v.x * sin(w) + v.y * cos(w)) / vec2(max(a.w, 0.5), max(b.x, 0.5));
            drin = dot(r, r) <= 1.0;
        }
        if (drin) {
            c = grDimFarbe(b.w);
            treffer = true;
        }
    }
    return treffer;
}

float grGw(int i, float sigma) { return exp(-float(i * i) / (2.0 * sigma * sigma)); }
float grDim2Gewicht(int i, float sigma) { return grGw(i, sigma); }

// A mask's red channel smoothed down the column over -r ... r (mirrored rows), normalised.
float grDimSpalte(sampler2D t, ivec2 p, int r, float sigma) {
    int h = textureSize(t, 0).y;
    float s = 0.0, g = 0.0;
    for (int i = -r; i <= r; ++i) {
        float k = grGw(i, sigma);
        s += texelFetch(t, ivec2(p.x, grSpiegel(p.y + i, h)), 0).r * k;
        g += k;
    }
    return s / g;
}

// Colour tables: 0 jet, 1 viridis, 2 plasma (nine supporting colours), at v = 0 ... 255.
const vec3 viridis[9] = vec3[9](vec3(68, 1, 84), vec3(71, 44, 122), vec3(59, 81, 139), vec3(44, 113, 142),
                                vec3(33, 144, 141), vec3(39, 173, 129), vec3(92, 200, 99), vec3(170, 220, 50),
                                vec3(253, 231, 37));
const vec3 plasma[9] = vec3[9](vec3(13, 8, 135), vec3(84, 2, 163), vec3(139, 10, 165), vec3(185, 50, 137),
                               vec3(219, 92, 104), vec3(244, 136, 73), vec3(254, 188, 43), vec3(249, 233, 37),
                               vec3(240, 249, 33));
vec3 grFarbtabelle(int art, float v) {
    float x = v / 255.0;
    if (art == 0) return rundeWeg(255.0 * clamp(vec3(1.5 - abs(4.0 * x - 3.0), 1.5 - abs(4.0 * x - 2.0), 1.5 - abs(4.0 * x - 1.0)), 0.0, 1.0));
    float f = 8.0 * x;
    int i = min(int(floor(f)), 7);
    float a = f - float(i);
    return art == 1 ? rundeWeg(mix(viridis[i], viridis[i + 1], a)) : rundeWeg(mix(plasma[i], plasma[i + 1], a));
}
