// Copied cassette: the narrow plane stretched back and blurred (5 x 3
// Gaussian), 38 percent grey and 3 levels darker, a ghost of the previous
// frame. Each pixel reads its own taps (whole numbers times whole weights:
// the sums are exact in any order); no shared memory, whose barriers cost a
// CPU driver more than the reads they save.
#include "nvhsKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D klein;
layout(binding = 1) uniform sampler2D vorher;
layout(binding = 2, rgba8) uniform writeonly image2D aktuell;
layout(std430, binding = 1) readonly buffer Satz { vec4 p[]; };

// The five taps of row yy around x, stretched back from `klein` and weighted
// 1 4 6 4 1, from the four `klein` pixels they can reach: the stretch is at
// least 3 : 1, so five neighbouring columns (reflected ones among them) span
// at most three source columns and the one after.
vec3 nvhsKK_quer(int x, int yy, int w) {
    int breite = textureSize(klein, 0).x;
    int i0 = int(nvhs_lin(max(x - 2, 0), breite, w).x);
    vec3 k0 = nvhs_lies(klein, i0, yy);
    vec3 k1 = nvhs_lies(klein, min(i0 + 1, breite - 1), yy);
    vec3 k2 = nvhs_lies(klein, min(i0 + 2, breite - 1), yy);
    vec3 k3 = nvhs_lies(klein, min(i0 + 3, breite - 1), yy);
    vec3 q = vec3(0.0);
    for (int dx = -2; dx <= 2; ++dx) {
        vec2 l = nvhs_lin(nvhs_r101(x + dx, w), breite, w);
        int a = int(l.x) - i0;
        int b = min(int(l.x) + 1, breite - 1) - i0;
        vec3 ka = a == 0 ? k0 : (a == 1 ? k1 : k2);
        vec3 kb = b == 0 ? k0 : (b == 1 ? k1 : (b == 2 ? k2 : k3));
        q += nvhs_u8(mix(ka, kb, l.y)) * nvhs_g5[dx + 2];
    }
    return q;
}

// The softened pixel (x, y): blurred, 38 percent grey, 3 levels darker and
// 18 percent of the previous frame gs pixels to the left.
vec3 nvhsKK_weich(int x, int y, int w, int h) {
    vec3 s = vec3(0.0);
    for (int dy = -1; dy <= 1; ++dy) s += nvhsKK_quer(x, nvhs_r101(y + dy, h), w) * nvhs_g3[dy + 1];
    vec3 b = nvhs_u8(s / 64.0);
    float gr = nvhs_u8(dot(b, vec3(0.299, 0.587, 0.114)));
    vec3 r = nvhs_u8(b * 0.62 + gr * 0.38 - 3.0);
    // 1 <= gs <= w, so one wrap is the remainder (no integer division,
    // which a CPU driver runs lane by lane).
    int xg = x - int(p[0].y);
    xg += xg < 0 ? w : 0;
    if (p[0].x > 0.5) r = nvhs_u8(r * 0.82 + nvhs_lies(vorher, xg, y) * 0.18);
    return r;
}

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = imageSize(aktuell);
    int w = n.x, h = n.y;
    if (!imGitter(g) || g.x >= w || g.y >= h) return;
    int x = g.x, y = g.y;
    nvhs_schreib(aktuell, g, nvhsKK_weich(x, y, w, h));
}
