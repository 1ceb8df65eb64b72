// Realistic stage: the playback of one frame (see NativVHSEcht.h). The entry
// that pulls this in sets nvhsE_mitEcho and nvhsE_mitMaske: a stage without
// echo or dropout mask runs a program without their texture reads (with a
// zero weight they add exactly nothing). nvhsE_acht: the source has 8-bit
// channels and the luma radius is 3 (see nvhsE_luma7). With nvhsE_ZEILEN
// defined the source and the chroma are also bound as row textures (1D
// arrays, one layer per row) and read so: the stage uses it only where every
// row is read exactly at its centre, where a 2D read's weight down is 0 and
// it returns the row's own linear read, the same values for less work.
#include "nvhsEKopf.glsl"
#include "nvhsE_filter8.glsl"
layout(binding = 0) uniform sampler2D quelle;
layout(binding = 1) uniform sampler2D chromaBild;
layout(binding = 2) uniform sampler2D maske;
layout(binding = 3) uniform sampler2D osd;
// The noise as neighbour pairs: (r, r right, g, g right) and (b, b right, a, a right).
layout(binding = 4) uniform sampler2D rausch;
layout(binding = 5) uniform sampler2D rauschBA;
#ifdef nvhsE_ZEILEN
layout(binding = 6) uniform sampler1DArray quelleZ;
layout(binding = 7) uniform sampler1DArray chromaZ;
#endif
// Uniform blocks, not storage buffers: llvmpipe reads a storage buffer one
// pixel at a time, a uniform block once for all (or as one gather).
layout(std140, binding = 1) uniform Satz { vec4 P[10]; };
layout(std140, binding = 2) uniform Zeilen { vec4 zeilen[4 * 576]; };
layout(std140, binding = 3) uniform Gewichte { vec4 gew[32]; };  // the tap weights in .x

// The source row of this pixel as a layer index (row textures only).
float nvhsE_zeile = 0.0;

float luma(vec2 q) {
#ifdef nvhsE_ZEILEN
    return dot(textureLod(quelleZ, vec2(q.x, nvhsE_zeile), 0.0).rgb, nvhsE_yw);
#else
    return dot(lin(quelle, q).rgb, nvhsE_yw);
#endif
}
vec2 nvhsE_chroma(vec2 q) {
#ifdef nvhsE_ZEILEN
    return textureLod(chromaZ, vec2(q.x, nvhsE_zeile), 0.0).rg;
#else
    return lin(chromaBild, q).rg;
#endif
}

// On a row centre the weight down is 0 and only one row counts
// (nvhsE_filter8.glsl). The seven taps of radius 3 then need eight texels of
// that row when they lie on neighbouring texels: fetched once and filtered by
// hand to the sampler's very values. Elsewhere the sampler reads.
// The sum of the seven weighted luma taps into Y; false where the hand path does not apply.
bool nvhsE_luma7(float xs, float vy, float W, float c, out float Y) {
    Y = 0.0;
    ivec2 n = textureSize(quelle, 0);
    int sy = nvhsE_fest8(vy, n.y);
    if ((sy & 255) != 0) return false;
    int s[7];
    for (int i = 0; i < 7; ++i) s[i] = nvhsE_fest8((xs + float(i - 3) * c) / W, n.x);
    int basis = s[0] >> 8;
    bool folge = true;
    for (int i = 1; i < 7; ++i) folge = folge && (s[i] >> 8) == basis + i;
    if (!folge) return false;
    int zeile = clamp(sy >> 8, 0, n.y - 1);
    vec3 t[8];
    for (int j = 0; j < 8; ++j) t[j] = nvhsE_ganz8(quelle, ivec2(clamp(basis + j, 0, n.x - 1), zeile));
    for (int i = 0; i < 7; ++i) {
        // 1 / 255 from the record (P[6].z): the compiler would fold a
        // constant into the luma weights, which rounds otherwise.
        precise vec3 k = nvhsE_lerp8(t[i], t[i + 1], s[i] & 255) * P[6].z;
        precise float l = dot(k, nvhsE_yw);
        Y += l * gew[i].x;
    }
    return true;
}

// The repeating linear read of two channels of the 256 x 256 noise at
// horizontal coordinate u (texture units) on texel row `zeile`. Every noise
// read lies on a row centre, so the vertical weight is exactly 0 and only the
// row's two texels count; 256 is a power of two, so the wrap is a mask. Each
// texel of t holds both (see rauschTextur): one fetch.
vec2 nvhsE_rauschen(sampler2D t, float u, int zeile) {
    float q = u * 256.0 - 0.5;
    float f = floor(q);
    int i = int(f);
    vec4 paar = texelFetch(t, ivec2(i & 255, zeile & 255), 0);
    return mix(paar.xz, paar.yw, q - f);
}

void main() {
    vec2 pos = gl_FragCoord.xy;
    float W = P[6].x, H = P[6].y, Z = P[0].x;
    int L = clamp(int(pos.y / H * Z), 0, int(Z) - 1);
    vec4 z0 = zeilen[4 * L], z1 = zeilen[4 * L + 1], z2 = zeilen[4 * L + 2], z3 = zeilen[4 * L + 3];
    float xs = pos.x - z0.x;
    float vy = nvhsE_quellY(pos.y, H, Z, P[5].x, P[5].y) / H;
    // The row a 2D read at vy takes: with row textures vy * H is its centre exactly.
    nvhsE_zeile = floor(vy * H);

    int r = int(P[0].y);
    float Y = 0.0;
    if (!(nvhsE_acht && nvhsE_luma7(xs, vy, W, P[0].z, Y))) {
        Y = 0.0;
        for (int i = -r; i <= r; ++i) Y += luma(vec2((xs + float(i) * P[0].z) / W, vy)) * gew[i + r].x;
    }

    float s1 = P[1].x;
    if (nvhsE_mitEcho && P[4].x > 0.0) {
        float e = 0.0;
        for (int i = -1; i <= 1; ++i) e += luma(vec2((xs - P[4].y + float(i) * s1 * 2.6) / W, vy));
        Y = Y * (1.0 - P[4].x) + e / 3.0 * P[4].x;
    }

    float st = P[2].z * 0.6;
    vec2 c = vec2(0.0);
    for (int i = 0; i < 8; ++i) c += nvhsE_chroma(vec2((xs - P[2].y - float(i) * st) / W, vy)) * nvhsE_cgew[i];
    c /= 2.1981;

    float phi = P[4].z + z1.x;
    float rest = ((L & 1) == 1 ? 0.35 : -0.35) * phi;
    c = vec2(c.x * cos(rest) - c.y * sin(rest), c.x * sin(rest) + c.y * cos(rest)) * cos(phi);

    // The noise rows: line L (luma) and line pair L / 2 (chroma), shifted by
    // the frame's whole-texel row offsets.
    float nl = nvhsE_rauschen(rausch, (xs / max(1.0, s1 * 1.5) + P[8].x) / 256.0, L + int(P[8].y)).x;
    float uz = xs / max(1.0, s1 * 3.0);
    float nlz = 0.6 * mix(nvhsE_rauschen(rausch, (uz + P[8].z) / 256.0, L + int(P[8].w)).y,
                          nvhsE_rauschen(rausch, (uz + P[9].x) / 256.0, L + int(P[9].y)).y, P[0].w);
    float uc = xs / (W / 48.0);
    int Lc = L / 2;
    vec2 nc = 0.6 * mix(nvhsE_rauschen(rauschBA, (uc + P[8].z) / 256.0, Lc + int(P[8].w)),
                        nvhsE_rauschen(rauschBA, (uc + P[9].x) / 256.0, Lc + int(P[9].y)), P[0].w);
    float schnee = z0.y;
    Y += (0.8 * nl + 0.6 * nlz) * (P[1].z + 0.32 * schnee);
    if (schnee > 0.0) Y += max(nl - 1.5, 0.0) * 0.7 * schnee;
    c += nc * (P[1].w + 0.08 * schnee);

    float drop = 0.0;
    if (z2.z > 0.0) drop = max(drop, z2.z * nvhsE_strich(xs, z2.x, z2.y, W));
    if (z3.z > 0.0) drop = max(drop, z3.z * nvhsE_strich(xs, z3.x, z3.y, W));
    if (nvhsE_mitMaske && P[5].z > 0.0)
        for (int i = 0; i < 5; ++i)
            drop = max(drop, lin(maske, vec2((xs - float(i) * P[5].z) / W, vy)).r * exp(-0.7 * float(i)));
    drop = clamp(drop, 0.0, 1.0);
    Y = mix(Y, 0.9 + 0.1 * nl, drop);
    c *= 1.0 - drop;

    Y = Y * z0.z + z1.z;
    c *= P[2].w * z0.w;
    Y = P[3].x + Y * (1.0 - P[3].x);
    float kn = P[5].w;
    // A knee at 1 or above is the limit of the curve: a hard ceiling (no 0 / 0).
    if (Y > kn) Y = kn < 1.0 ? kn + (1.0 - kn) * tanh((Y - kn) / (1.0 - kn)) : kn;

    vec3 rgb = clamp(nvhsE_rgb(Y, c.x, c.y), 0.0, 1.0);
    vec4 o = nah(osd, pos / vec2(W, H));
    rgb = rgb * (1.0 - o.a) + o.rgb;
    farbe = vec4(rgb, 1.0);
}
