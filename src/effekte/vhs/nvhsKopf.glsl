// The VHS family's head: integer hashes, 8-bit arithmetic on floats holding
// whole numbers 0...255, colour conversion, borders and resize indices.
// Every VHS kernel starts with it, so these functions are the same in all.

// PCG (RXS-M-XS) integer hash, 32-bit wrapping.
uint nvhs_pcg(uint v) {
    uint s = v * 747796405u + 2891336453u;
    uint w = ((s >> ((s >> 28u) + 4u)) ^ s) * 277803737u;
    return (w >> 22u) ^ w;
}
uint nvhs_hash(uint a, uint b, uint c, uint d) { return nvhs_pcg(nvhs_pcg(nvhs_pcg(nvhs_pcg(a) ^ b) ^ c) ^ d); }
// Uniform in (0, 1), never 0 or 1.
float nvhs_gleich(uint a, uint b, uint c, uint d) { return (float(nvhs_hash(a, b, c, d) >> 8u) + 0.5) / 16777216.0; }
// Standard normal (Box-Muller).
float nvhs_normal(uint a, uint b, uint c, uint d) {
    float u1 = nvhs_gleich(a, b, c, d);
    float u2 = nvhs_gleich(a, b, c, d ^ 0x5bd1e995u);
    return sqrt(-2.0 * log(u1)) * cos(6.28318531 * u2);
}
// A whole number uniformly in [lo, hi].
float nvhs_ganz(int lo, int hi, uint a, uint b, uint c, uint d) {
    return float(lo + int(nvhs_hash(a, b, c, d) % uint(hi - lo + 1)));
}
// 8-bit RGB to (Y, Cr, Cb) and back.
vec3 nvhs_ycc(vec3 c) {
    float y = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    return vec3(y, (c.r - y) * 0.713 + 128.0, (c.b - y) * 0.564 + 128.0);
}
vec3 nvhs_rgb(vec3 c) {
    float cr = c.y - 128.0, cb = c.z - 128.0;
    return vec3(c.x + 1.403 * cr, c.x - 0.714 * cr - 0.344 * cb, c.x + 1.773 * cb);
}
// Round half to even, then saturate to 0...255.
float nvhs_u8(float v) { return clamp(roundEven(v), 0.0, 255.0); }
vec2 nvhs_u8(vec2 v) { return clamp(roundEven(v), 0.0, 255.0); }
vec3 nvhs_u8(vec3 v) { return clamp(roundEven(v), 0.0, 255.0); }
// n / d for a whole n >= 0, exact also when the division becomes a reciprocal.
float nvhs_idiv(float n, float d) { return floor((n + 0.25) / d); }
vec3 nvhs_idiv(vec3 n, float d) { return floor((n + 0.25) / d); }
// A pixel as three whole numbers 0...255.
vec3 nvhs_lies(sampler2D t, int x, int y) { return roundEven(texelFetch(t, ivec2(x, y), 0).rgb * 255.0); }
#define nvhs_schreib(bild, p, v) imageStore(bild, (p), vec4((v) / 255.0, 1.0))
// Remainder made non-negative.
int nvhs_mod(int a, int n) { int r = modC(a, n); return r < 0 ? r + n : r; }
// Border by reflection without the edge pixel (dcb|abcd|cba).
int nvhs_r101(int i, int n) {
    if (n == 1) return 0;
    if (i < 0) i = -i;
    if (i >= n) i = 2 * n - 2 - i;
    return clamp(i, 0, n - 1);
}
// Border by reflection with the edge pixel (cba|abcd|dcb).
int nvhs_refl(int i, int n) {
    if (i < 0) i = -i - 1;
    if (i >= n) i = 2 * n - 1 - i;
    return clamp(i, 0, n - 1);
}
// Source index and weight of target index d of a linear resize (centres aligned).
vec2 nvhs_lin(int d, int quelle, int ziel) {
    float s = (float(d) + 0.5) * float(quelle) / float(ziel) - 0.5;
    float i = floor(s);
    float f = s - i;
    if (i < 0.0) { i = 0.0; f = 0.0; }
    if (i >= float(quelle - 1)) { i = float(quelle - 1); f = 0.0; }
    return vec2(i, f);
}
// Row y of t stretched linearly to `ziel` columns, at column x.
vec3 nvhs_linX(sampler2D t, int x, int y, int ziel) {
    int breite = textureSize(t, 0).x;
    vec2 l = nvhs_lin(x, breite, ziel);
    int i = int(l.x);
    int j = min(i + 1, breite - 1);
    return nvhs_u8(mix(nvhs_lies(t, i, y), nvhs_lies(t, j, y), l.y));
}
// Gaussian 5 x 3 with sigma 0: [1 4 6 4 1] / 16 across, [1 2 1] / 4 down.
const float nvhs_g5[5] = float[5](1.0, 4.0, 6.0, 4.0, 1.0);
const float nvhs_g3[3] = float[3](1.0, 2.0, 1.0);
// A premultiplied layer over colour v (0...255), read at band pixel p.
vec3 nvhs_osd(vec3 v, sampler2D osd, ivec2 p) {
    vec4 o = texelFetch(osd, p, 0);
    return nvhs_u8(v * (1.0 - o.a) + o.rgb * 255.0);
}
