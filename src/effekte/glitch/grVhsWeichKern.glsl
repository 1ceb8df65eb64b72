// Interference tape: a 3 x 3 or 5 x 5 Gaussian (mirrored borders) and the
// ghost of an earlier frame. Each invocation takes a run of GRVHS_K pixels
// along a row: per kernel row a window slides along the run, so each texel
// is read once per run instead of once per pixel. Every partial sum is a
// whole multiple of 1/256 below 256, exact in a float, so the order of the
// additions changes no bit. The result goes to image 2 and image 3 (the
// same texture, or the step's target when the band has its size). The
// including entry fixes the kernel size GRVHS_GROESSE (1, 3 or 5), so the
// loops have fixed bounds and the weights are constants.
#include "grKopf.glsl"
#define GRVHS_K 8
layout(local_size_x = 16, local_size_y = 4) in;
layout(binding = 0) uniform sampler2D vor;
layout(binding = 1) uniform sampler2D letztes;
layout(binding = 2, rgba8) uniform writeonly image2D nach;
layout(binding = 3, rgba8) uniform writeonly image2D auch;

// Tap i of the 3-tap (0.25, 0.5, 0.25) or 5-tap (0.0625, 0.25, 0.375, 0.25,
// 0.0625) kernel (1 without a blur), by selects: an indexed constant array
// is slow there too.
float grVhsK(int k, int i) {
    int a = abs(i);
    return k <= 1 ? 1.0 : k == 3 ? (a == 0 ? 0.5 : 0.25) : (a == 0 ? 0.375 : a == 1 ? 0.25 : 0.0625);
}
// grSpiegel for i at most two outside 0...n-1 (the kernels' reach), with
// no integer division (one per lane costs dearly on a vector CPU driver).
int grVhsSpiegel(int i, int n) {
    if (n <= 1) return 0;
    int m = abs(i);
    return abs(m >= n ? 2 * n - 2 - m : m);
}
// A tap in whole levels; columns past the run's last pixel only feed sums
// that are not stored, so they are merely kept inside the picture.
vec3 grVhsTap(int x, int y, int n) {
    return floor(texelFetch(vor, ivec2(min(grVhsSpiegel(x, n), n - 1), y), 0).rgb * 255.0 + 0.5);
}

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = imageSize(nach);
    ivec2 e = ivec2(g.x * GRVHS_K, g.y);
    if (!imGitter(g) || e.x >= n.x || e.y >= n.y) return;
    const int k = GRVHS_GROESSE;
    const int r = k <= 1 ? 0 : k / 2;
    vec3 c[GRVHS_K], w[GRVHS_K];
    for (int i = 0; i < GRVHS_K; ++i) c[i] = vec3(0.0);
    for (int j = -r; j <= r; ++j) {
        int y = grVhsSpiegel(e.y + j, n.y);
        vec3 zeile[GRVHS_K];
        for (int i = 0; i < GRVHS_K; ++i) zeile[i] = vec3(0.0);
        for (int i = 0; i < GRVHS_K - 1; ++i) w[i] = grVhsTap(e.x + i - r, y, n.x);
        for (int i = -r; i <= r; ++i) {
            w[GRVHS_K - 1] = grVhsTap(e.x + i + GRVHS_K - 1, y, n.x);
            float ki = grVhsK(k, i);
            for (int q = 0; q < GRVHS_K; ++q) zeile[q] += w[q] * ki;
            for (int q = 0; q < GRVHS_K - 1; ++q) w[q] = w[q + 1];
        }
        float kj = grVhsK(k, j);
        for (int i = 0; i < GRVHS_K; ++i) c[i] += zeile[i] * kj;
    }
    bool geist = d[0].y > 0.5;
    float a = d[0].z;
    for (int i = 0; i < GRVHS_K; ++i) {
        ivec2 p = e + ivec2(i, 0);
        if (p.x >= n.x) break;
        vec3 v = roundEven(c[i]);
        if (geist) v = roundEven(v * a + grLies(letztes, p) * (1.0 - a));
        vec4 f = grAus(v);
        imageStore(nach, p, f);
        imageStore(auch, p, f);
    }
}
