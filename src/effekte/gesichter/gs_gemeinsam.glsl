// The face family's shared block: the crop record GDaten and the helpers
// every face kernel uses. Positions are in pixels; a region r is
// (x, y, width, height) of a texture.

struct GDaten {
    vec4 box;    // x0, y0, width, height of the crop in the working image
    vec4 geo1;   // face centre x, y; eye axis x, y (crop coordinates)
    vec4 geo2;   // down vector x, y; face width; eye distance
    vec4 p[8];   // the effect's parameters
    vec4 pt[14]; // the 28 points in crop coordinates, two per record
};

const float GS_PI = 3.14159265358979;

// clamp(-sin(2 pi i / 20), 0, 1)^2 for the 20 outline points: how far the
// upper half of a face mask is pulled in.
const float GS_OBEN[20] = float[20](0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.095491503, 0.345491503,
                                    0.654508497, 0.904508497, 1.0, 0.904508497, 0.654508497, 0.345491503, 0.095491503);

vec2 gs_punkt(GDaten d, int i) {
    vec4 v = d.pt[i / 2];
    return (i % 2 == 0) ? v.xy : v.zw;
}

float gs_glatt(float x) {
    x = clamp(x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}

int gs_r101(int i, int n) {
    if (n <= 1) return 0;
    if (i < 0) i = -i;
    if (i >= n) i = 2 * n - 2 - i;
    return clamp(i, 0, n - 1);
}

float gs_kreuz(vec2 a, vec2 b) { return a.x * b.y - a.y * b.x; }

// Bilinear read inside region r with reflected borders, on a 1/32-pixel grid.
vec4 gs_bilinear(sampler2D t, vec2 pos, vec4 r) {
    pos = roundEven(32.0 * pos) / 32.0;
    vec2 f0 = floor(pos);
    vec2 f = pos - f0;
    ivec2 n = ivec2(r.zw);
    ivec2 o = ivec2(r.xy);
    // Far-off positions are bounded before the integer conversion.
    int ix = zuInt(clamp(f0.x, -1.0e7, 1.0e7)), iy = zuInt(clamp(f0.y, -1.0e7, 1.0e7));
    int x0 = gs_r101(ix, n.x), x1 = gs_r101(ix + 1, n.x);
    int y0 = gs_r101(iy, n.y), y1 = gs_r101(iy + 1, n.y);
    vec4 a = texelFetch(t, o + ivec2(x0, y0), 0);
    vec4 b = texelFetch(t, o + ivec2(x1, y0), 0);
    vec4 c = texelFetch(t, o + ivec2(x0, y1), 0);
    vec4 e = texelFetch(t, o + ivec2(x1, y1), 0);
    return mix(mix(a, b, f.x), mix(c, e, f.x), f.y);
}

// Bilinear read inside region r with the edge pixel repeated.
vec4 gs_bilinearKlemm(sampler2D t, vec2 pos, vec4 r) {
    int w = int(r.z), h = int(r.w);
    float xf = floor(pos.x), yf = floor(pos.y);
    float fx = pos.x - xf, fy = pos.y - yf;
    int x0 = int(clamp(xf, -1.0, 1.0e7)), y0 = int(clamp(yf, -1.0, 1.0e7));
    if (x0 < 0) { x0 = 0; fx = 0.0; }
    if (x0 >= w - 1) { x0 = max(w - 1, 0); fx = 0.0; }
    if (y0 < 0) { y0 = 0; fy = 0.0; }
    if (y0 >= h - 1) { y0 = max(h - 1, 0); fy = 0.0; }
    int x1 = min(x0 + 1, max(w - 1, 0)), y1 = min(y0 + 1, max(h - 1, 0));
    ivec2 o = ivec2(r.xy);
    vec4 a = texelFetch(t, o + ivec2(x0, y0), 0);
    vec4 b = texelFetch(t, o + ivec2(x1, y0), 0);
    vec4 c = texelFetch(t, o + ivec2(x0, y1), 0);
    vec4 e = texelFetch(t, o + ivec2(x1, y1), 0);
    return mix(mix(a, b, fx), mix(c, e, fx), fy);
}

float gs_strecke(vec2 p, vec2 a, vec2 b) {
    vec2 ab = b - a;
    float l2 = dot(ab, ab);
    float t = l2 > 0.0 ? clamp(dot(p - a, ab) / l2, 0.0, 1.0) : 0.0;
    return length(p - (a + t * ab));
}

// A hard one-pixel line between the rounded ends.
bool gs_linie(vec2 p, vec2 a, vec2 b) {
    a = roundEven(a);
    b = roundEven(b);
    vec2 dd = b - a;
    if (abs(dd.x) >= abs(dd.y)) {
        if (p.x < min(a.x, b.x) || p.x > max(a.x, b.x)) return false;
        float y = dd.x == 0.0 ? a.y : a.y + dd.y * (p.x - a.x) / dd.x;
        float e = p.y - y;
        return e > -0.5 && e <= 0.5;
    }
    if (p.y < min(a.y, b.y) || p.y > max(a.y, b.y)) return false;
    float x = a.x + dd.x * (p.y - a.y) / dd.y;
    float e = p.x - x;
    return e > -0.5 && e <= 0.5;
}

bool gs_dickeLinie(vec2 p, vec2 a, vec2 b, float t) {
    if (t <= 1.0) return gs_linie(p, a, b);
    return gs_strecke(p, roundEven(a), roundEven(b)) <= t / 2.0;
}

// An approximate distance transform of the filled polygon e (even-odd rule).
float gs_polyAbstand(vec2 p, vec2 e[20], int n) {
    // Farther than half a pixel outside the corners' box: outside, and no edge is near.
    vec2 lo = e[0], hi = e[0];
    for (int i = 1; i < n; ++i) {
        lo = min(lo, e[i]);
        hi = max(hi, e[i]);
    }
    if (any(lessThan(p, lo - 0.5)) || any(greaterThan(p, hi + 0.5))) return 0.0;
    bool innen = false;
    float d = 1.0e30;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        vec2 a = e[i], b = e[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) innen = !innen;
        d = min(d, gs_strecke(p, a, b));
    }
    if (!innen && d > 0.5) return 0.0;
    return ((innen ? d : 0.0) + 1.0) * 0.955;
}

// Soft inner face area; the upper half of the outline is pulled in further.
float gs_maske(vec2 p, GDaten d, float schrumpf, float weich) {
    vec2 c = d.geo1.xy;
    vec2 e[20];
    for (int i = 0; i < 20; ++i) e[i] = roundEven(c + (gs_punkt(d, i) - c) * (schrumpf - 0.12 * GS_OBEN[i]));
    return gs_glatt(gs_polyAbstand(p, e, 20) / max(3.0, d.geo2.z * weich));
}

// Face coordinates: u across the face, v downwards, in face widths.
vec2 gs_uv(vec2 p, GDaten d) {
    vec2 e = p - d.geo1.xy;
    return vec2(dot(e, d.geo1.zw), dot(e, d.geo2.xy)) / d.geo2.z;
}

float gs_lin(float v) { return v <= 0.04045 ? v / 12.92 : pow((v + 0.055) / 1.055, 2.4); }
float gs_gam(float v) { return v <= 0.0031308 ? 12.92 * v : 1.055 * pow(v, 1.0 / 2.4) - 0.055; }
float gs_f(float t) { return t > 0.008856 ? pow(t, 1.0 / 3.0) : 7.787 * t + 16.0 / 116.0; }

// 8-bit CIE Lab of an RGB colour in 0...255.
vec3 gs_lab(vec3 rgb) {
    float R = gs_lin(rgb.r / 255.0), G = gs_lin(rgb.g / 255.0), B = gs_lin(rgb.b / 255.0);
    float X = (0.412453 * R + 0.357580 * G + 0.180423 * B) / 0.950456;
    float Y = 0.212671 * R + 0.715160 * G + 0.072169 * B;
    float Z = (0.019334 * R + 0.119193 * G + 0.950227 * B) / 1.088754;
    float L = Y > 0.008856 ? 116.0 * gs_f(Y) - 16.0 : 903.3 * Y;
    vec3 lab = vec3(L * 255.0 / 100.0, 500.0 * (gs_f(X) - gs_f(Y)) + 128.0, 200.0 * (gs_f(Y) - gs_f(Z)) + 128.0);
    return clamp(roundEven(lab), 0.0, 255.0);
}

// The inverse: 8-bit Lab to RGB in 0...255.
vec3 gs_rgb(vec3 lab) {
    float L = lab.x * 100.0 / 255.0, a = lab.y - 128.0, b = lab.z - 128.0;
    float Y, fy;
    if (L <= 8.0) {
        Y = L / 903.3;
        fy = 7.787 * Y + 16.0 / 116.0;
    } else {
        fy = (L + 16.0) / 116.0;
        Y = fy * fy * fy;
    }
    float fx = a / 500.0 + fy, fz = fy - b / 200.0;
    float X = fx > 0.206893 ? fx * fx * fx : (fx - 16.0 / 116.0) / 7.787;
    float Z = fz > 0.206893 ? fz * fz * fz : (fz - 16.0 / 116.0) / 7.787;
    X *= 0.950456;
    Z *= 1.088754;
    vec3 lin = vec3(3.240479 * X - 1.53715 * Y - 0.498535 * Z, -0.969256 * X + 1.875991 * Y + 0.041556 * Z,
                    0.055648 * X - 0.204043 * Y + 1.057311 * Z);
    lin = clamp(lin, 0.0, 1.0);
    return roundEven(255.0 * vec3(gs_gam(lin.r), gs_gam(lin.g), gs_gam(lin.b)));
}

// The 8-bit grey of the working image.
int gs_grau8(vec3 rgb) {
    ivec3 c = ivec3(rgb);
    return (c.r * 4899 + c.g * 9617 + c.b * 1868 + 8192) / 16384;
}
