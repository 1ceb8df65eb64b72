// "Film & Optik gemeinsam": the block in front of every kernel of the
// family. Pictures are decoded from sRGB, worked on in linear light and
// encoded again; random decisions are hashes of position, seed and frame.

// The pass's parameter records (four floats each); one record of zeros when
// a pass has none.
layout(std430, binding = 1) readonly buffer FOParameter {
    vec4 p[];
};

// ---- Hashes ----

uint fo_pcg(uint v) {
    uint s = v * 747796405u + 2891336453u;
    uint w = ((s >> ((s >> 28u) + 4u)) ^ s) * 277803737u;
    return (w >> 22u) ^ w;
}

uint fo_hash(uint a, uint b, uint c) { return fo_pcg(fo_pcg(fo_pcg(a) ^ b) ^ c); }

// Uniform in (0, 1).
float fo_gleich(uint a, uint b, uint c) { return (float(fo_hash(a, b, c) >> 8u) + 0.5) / 16777216.0; }

// Triangular, mean 0, variance 1.
float fo_normal(uint a, uint b, uint c) {
    uint h = fo_hash(a, b, c);
    return (float(h & 0xFFFFu) / 65535.0 + float(h >> 16u) / 65535.0 - 1.0) * 2.4494897;
}

// ---- Light ----

vec3 fo_lin(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(pow((c + 0.055) / 1.055, vec3(2.4)), c / 12.92, lessThanEqual(c, vec3(0.04045)));
}

vec3 fo_srgb(vec3 l) {
    l = clamp(l, 0.0, 1.0);
    return mix(1.055 * pow(max(l, vec3(1e-7)), vec3(1.0 / 2.4)) - 0.055, 12.92 * l, lessThanEqual(l, vec3(0.0031308)));
}
float fo_srgb(float l) {
    l = clamp(l, 0.0, 1.0);
    return l <= 0.0031308 ? 12.92 * l : 1.055 * pow(max(l, 1e-7), 1.0 / 2.4) - 0.055;
}

float fo_luma(vec3 l) { return dot(l, vec3(0.2126, 0.7152, 0.0722)); }

vec3 fo_saett(vec3 l, float s) { return max(mix(vec3(fo_luma(l)), l, s), 0.0); }

// Unchanged up to k, then approaching 1.
float fo_schulter(float x, float k) { return x <= k ? x : k + (1.0 - k) * (1.0 - exp(-(x - k) / (1.0 - k))); }
vec3 fo_schulter(vec3 x, float k) { return vec3(fo_schulter(x.r, k), fo_schulter(x.g, k), fo_schulter(x.b, k)); }

// Added light compressed at the shoulder; the base picture stays as it is.
vec3 fo_belichten(vec3 l, vec3 zusatz) { return l + fo_schulter(l + zusatz, 0.55) - fo_schulter(l, 0.55); }

// A linear sample of a picture, decoded to linear light.
vec3 fo_bild(sampler2D t, vec2 uv) { return fo_lin(lin(t, uv).rgb); }

// ---- Noise and grain ----

// Value noise with normally distributed lattice values.
float fo_wert(vec2 q, uint saat, uint z) {
    vec2 i = floor(q);
    vec2 f = q - i;
    f = f * f * (3.0 - 2.0 * f);
    uint ix = uint(int(i.x) + 65536);
    uint iy = uint(int(i.y) + 65536);
    uint c = (saat * 0x9E3779B9u) ^ (z * 0x85EBCA6Bu);
    float a = fo_normal(ix, iy, c);
    float b = fo_normal(ix + 1u, iy, c);
    float d = fo_normal(ix, iy + 1u, c);
    float e = fo_normal(ix + 1u, iy + 1u, c);
    return mix(mix(a, b, f.x), mix(d, e, f.x), f.y);
}

// Grain in density units (variance about 1): shared clumps and one layer
// per colour, the blue-sensitive one coarsest.
vec3 fo_korn(vec2 px, float g, uint saat, uint tick, float farbig) {
    vec2 q = px / g;
    uint z = tick * 8u;
    float gem = 0.85 * fo_wert(q, saat, z) + 0.75 * fo_wert(0.47 * q + 17.3, saat, z + 1u);
    vec3 eig = vec3(fo_wert(0.95 * q + vec2(3.1, 9.2), saat, z + 2u), fo_wert(q + vec2(7.7, 1.3), saat, z + 3u),
                    fo_wert(0.75 * q + vec2(11.9, 5.5), saat, z + 4u));
    return (vec3(gem) * (1.0 - farbig) + eig * farbig * 1.3) * 1.25;
}

// Grain is strongest in the mid-tones.
float fo_kornGewicht(vec3 l) {
    float y = clamp(fo_srgb(fo_luma(l)), 0.0, 1.0);
    return 0.3 + 0.7 * 4.0 * y * (1.0 - y);
}

float fo_log10(float x) { return log2(x) * 0.30102999566; }
vec3 fo_log10(vec3 x) { return log2(x) * 0.30102999566; }
vec3 fo_zehnHoch(vec3 x) { return exp2(x * 3.32192809489); }

// The sigmoid print curve in densities (k from druckKurve).
vec3 fo_druck(vec3 l, vec4 k) {
    vec3 e = fo_log10(max(l, vec3(1e-5)));
    vec3 s = 1.0 / (1.0 + exp(-k.y * (e - k.z)));
    return fo_zehnHoch(-k.x * (1.0 - s)) * k.w;
}

// Mean of four linear samples at uv +- (r, r) pixels (px: one pixel in uv)
// of a texture in linear light.
vec4 fo_weich(sampler2D t, vec2 uv, vec2 px, float r) {
    vec2 d = r * px;
    return 0.25 * (lin(t, uv + vec2(d.x, d.y)) + lin(t, uv + vec2(-d.x, d.y)) + lin(t, uv + vec2(d.x, -d.y)) +
                   lin(t, uv + vec2(-d.x, -d.y)));
}

// The same of a picture: each sample decoded first, so a half-covered
// highlight keeps half its light.
vec3 fo_weichBild(sampler2D t, vec2 uv, vec2 px, float r) {
    vec2 d = r * px;
    return 0.25 * (fo_bild(t, uv + vec2(d.x, d.y)) + fo_bild(t, uv + vec2(-d.x, d.y)) +
                   fo_bild(t, uv + vec2(d.x, -d.y)) + fo_bild(t, uv + vec2(-d.x, -d.y)));
}
