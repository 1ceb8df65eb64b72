// Copied cassette: the narrow plane stretched back and blurred (5 x 3
// Gaussian), 38 percent grey and 3 levels darker, a ghost of the previous
// frame (written to `aktuell`, the next frame's ghost); then grain and
// darker even lines (written to `aus`). The torn bottom zone shows other
// columns of `aktuell`: nvhsKK_ende redraws it once the pass has finished.
// A thread makes nvhsKK_je pixels down one column: the stretch's source
// columns and weights are found once, and each row's five taps serve the
// three outputs that need them. Whole numbers times whole weights: the sums
// are exact in any order. No shared memory, whose barriers cost a CPU driver
// more than the reads they save.
#include "nvhsKopf.glsl"
layout(local_size_x = 64, local_size_y = 4) in;
layout(binding = 0) uniform sampler2D klein;
layout(binding = 1) uniform sampler2D vorher;
layout(binding = 2, rgba8) uniform writeonly image2D aktuell;
layout(binding = 3, rgba8) uniform writeonly image2D aus;
layout(std430, binding = 1) readonly buffer Satz { vec4 p[]; };

const int nvhsKK_je = 8;

// The five taps of a column x, stretched back from `klein`: the stretch is
// at least 3 : 1, so five neighbouring columns (reflected ones among them)
// span at most three source columns from i0 and the one after. a and b are
// the taps' two source columns counted from i0, f the weight of b.
struct NvhsKKSpalte {
    int i0, breite;
    int a[5], b[5];
    float f[5];
};

NvhsKKSpalte nvhsKK_spalte(int x, int w) {
    NvhsKKSpalte s;
    s.breite = textureSize(klein, 0).x;
    s.i0 = int(nvhs_lin(max(x - 2, 0), s.breite, w).x);
    for (int dx = -2; dx <= 2; ++dx) {
        vec2 l = nvhs_lin(nvhs_r101(x + dx, w), s.breite, w);
        s.a[dx + 2] = int(l.x) - s.i0;
        s.b[dx + 2] = min(int(l.x) + 1, s.breite - 1) - s.i0;
        s.f[dx + 2] = l.y;
    }
    return s;
}

// Row yy across the column's five taps, weighted 1 4 6 4 1.
vec3 nvhsKK_quer(NvhsKKSpalte s, int yy) {
    vec3 k0 = nvhs_lies(klein, s.i0, yy);
    vec3 k1 = nvhs_lies(klein, min(s.i0 + 1, s.breite - 1), yy);
    vec3 k2 = nvhs_lies(klein, min(s.i0 + 2, s.breite - 1), yy);
    vec3 k3 = nvhs_lies(klein, min(s.i0 + 3, s.breite - 1), yy);
    vec3 q = vec3(0.0);
    for (int i = 0; i < 5; ++i) {
        int a = s.a[i], b = s.b[i];
        vec3 ka = a == 0 ? k0 : (a == 1 ? k1 : k2);
        vec3 kb = b == 0 ? k0 : (b == 1 ? k1 : (b == 2 ? k2 : k3));
        q += nvhs_u8(mix(ka, kb, s.f[i])) * nvhs_g5[i];
    }
    return q;
}

// The softened pixel (x, y) from its three blurred rows: 38 percent grey,
// 3 levels darker and 18 percent of the previous frame gs pixels to the left.
vec3 nvhsKK_weich(vec3 oben, vec3 mitte, vec3 unten, int x, int y, int w) {
    vec3 s = vec3(0.0);
    s += oben * nvhs_g3[0];
    s += mitte * nvhs_g3[1];
    s += unten * nvhs_g3[2];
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
    int x = g.x, y0 = g.y * nvhsKK_je;
    if (!imGitter(g) || x >= w || y0 >= h) return;
    NvhsKKSpalte s = nvhsKK_spalte(x, w);
    uint k = uint(p[1].y) * 64u;
    vec3 oben = nvhsKK_quer(s, nvhs_r101(y0 - 1, h));
    vec3 mitte = nvhsKK_quer(s, nvhs_r101(y0, h));
    for (int j = 0; j < nvhsKK_je; ++j) {
        int y = y0 + j;
        if (y >= h) break;
        vec3 unten = nvhsKK_quer(s, nvhs_r101(y + 1, h));
        vec3 r = nvhsKK_weich(oben, mitte, unten, x, y, w);
        nvhs_schreib(aktuell, ivec2(x, y), r);
        vec3 v = clamp(r + nvhs_ganz(-8, 8, uint(x), uint(y), uint(p[1].x), k + 20u), 0.0, 255.0);
        if ((y & 1) == 0) v = nvhs_idiv(v * 92.0, 100.0);
        nvhs_schreib(aus, ivec2(x, y), v);
        oben = mitte;
        mitte = unten;
    }
}
