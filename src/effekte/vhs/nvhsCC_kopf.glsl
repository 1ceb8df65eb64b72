// Camcorder: the Gaussian weight of tap i.
float nvhsCC_g(int i, float sigma) { return exp(-float(i * i) / (2.0 * sigma * sigma)); }

// The blurs work on runs of NVHSCC_K pixels along the blur per invocation:
// a window of NVHSCC_K texels slides over the taps, so each texel is read
// and each weight worked out once per run instead of once per pixel, while
// every pixel still adds its taps in the order -r...r (the same sums).
#define NVHSCC_K 8

// The camcorder's record and the exposure gain an earlier pass wrote, as
// uniform blocks: one load for all pixels.
layout(std140, binding = 1) uniform Satz { vec4 p[2]; };
layout(std140, binding = 2) uniform Zustand { float gewinn; };

// How a read texel enters a blur: as stored (0), as a band pixel in whole
// numbers (1), as the sharp picture made from a band pixel (2); with `hell`
// only what lies above 190.
struct NvhsCC_lesen {
    int art;
    bool hell;
    float g0;      // the weight of the centre tap of a blur of radius 0
    float gewinn;  // the exposure gain
};

// The sharp picture from band pixel c (0...255): both focus passes at
// radius 0, computed as they are, so equal to what they store.
vec3 nvhsCC_scharf(vec3 c, float g0, float gewinn) { return (c * g0) / g0 * gewinn * g0 / g0; }

vec3 nvhsCC_texel(sampler2D t, ivec2 q, NvhsCC_lesen l) {
    vec3 c = texelFetch(t, q, 0).rgb;
    if (l.art >= 1) c = roundEven(c * 255.0);
    if (l.art == 2) c = nvhsCC_scharf(c, l.g0, l.gewinn);
    return l.hell ? max(c - 190.0, 0.0) : c;
}

// The group works out the taps' weights once, in shared memory (a band is
// at most 384 wide, so a radius is at most 17).
#define NVHSCC_GMAX 64
shared float nvhsCC_gew[NVHSCC_GMAX];

// The normalised Gaussian of sigma and radius r (un-normalised sums in s,
// weight sum in G) at the NVHSCC_K pixels e, e + d, ... along d ((1, 0)
// across, (0, 1) down), borders of the n-sized picture reflected. It holds
// a barrier: every invocation of the group calls it, also those outside
// the picture (their reads stay inside it; their results are not stored).
void nvhsCC_gaussK(sampler2D t, ivec2 e, ivec2 n, ivec2 d, float sigma, int r, NvhsCC_lesen l,
                   out vec3 s[NVHSCC_K], out float G) {
    int anzahl = int(gl_WorkGroupSize.x * gl_WorkGroupSize.y);
    for (int i = int(gl_LocalInvocationIndex); i <= 2 * r; i += anzahl) nvhsCC_gew[i] = nvhsCC_g(i - r, sigma);
    barrier();
    vec3 w[NVHSCC_K];
    for (int k = 0; k < NVHSCC_K; ++k) s[k] = vec3(0.0);
    for (int k = 0; k < NVHSCC_K - 1; ++k) {
        ivec2 q = e + d * (k - r);
        w[k] = nvhsCC_texel(t, ivec2(nvhs_r101(q.x, n.x), nvhs_r101(q.y, n.y)), l);
    }
    G = 0.0;
    for (int i = -r; i <= r; ++i) {
        ivec2 q = e + d * (i + NVHSCC_K - 1);
        w[NVHSCC_K - 1] = nvhsCC_texel(t, ivec2(nvhs_r101(q.x, n.x), nvhs_r101(q.y, n.y)), l);
        float gi = nvhsCC_gew[i + r];
        for (int k = 0; k < NVHSCC_K; ++k) s[k] += w[k] * gi;
        G += gi;
        for (int k = 0; k < NVHSCC_K - 1; ++k) w[k] = w[k + 1];
    }
}
