// Interference tape: a 3 x 3 or 5 x 5 Gaussian (mirrored borders) and the
// ghost of an earlier frame.
#include "grKopf.glsl"
layout(binding = 0) uniform sampler2D vor;
layout(binding = 1) uniform sampler2D letztes;
// Tap i of the 3-tap (0.25, 0.5, 0.25) or 5-tap (0.0625, 0.25, 0.375, 0.25,
// 0.0625) kernel, by selects: an indexed constant array is slow there too.
float grVhsK(int k, int i) {
    int a = abs(i);
    return k == 3 ? (a == 0 ? 0.5 : 0.25) : (a == 0 ? 0.375 : a == 1 ? 0.25 : 0.0625);
}
// grSpiegel for i at most two outside 0...n-1 (the kernels' reach), with
// no integer division (one per lane costs dearly on a vector CPU driver).
int grVhsSpiegel(int i, int n) {
    if (n <= 1) return 0;
    int m = abs(i);
    return abs(m >= n ? 2 * n - 2 - m : m);
}
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    int k = int(d[0].x);
    vec3 c;
    if (k <= 1) {
        c = grLies(vor, p);
    } else {
        int r = k / 2;
        c = vec3(0.0);
        ivec2 n = textureSize(vor, 0);
        // Row sums first: every partial sum is a whole multiple of 1/256
        // below 256, exact in a float, so the order changes no bit. The
        // mirrored taps are in range and the levels are not negative.
        for (int j = -r; j <= r; ++j) {
            int y = grVhsSpiegel(p.y + j, n.y);
            vec3 zeile = vec3(0.0);
            for (int i = -r; i <= r; ++i)
                zeile += floor(texelFetch(vor, ivec2(grVhsSpiegel(p.x + i, n.x), y), 0).rgb * 255.0 + 0.5) *
                         grVhsK(k, i);
            c += zeile * grVhsK(k, j);
        }
        c = roundEven(c);
    }
    if (d[0].y > 0.5) c = roundEven(c * d[0].z + grLies(letztes, p) * (1.0 - d[0].z));
    farbe = grAus(c);
}
