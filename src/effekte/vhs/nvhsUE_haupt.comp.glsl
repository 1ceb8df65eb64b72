// Overdubbed tape: the old recording (softened, tinted green) shows through
// in scrolling patches; torn rows shift and brighten; grain. Each invocation
// makes NVHSUE_LAUF neighbouring pixels of the row as it reads from the tape
// (a torn row's shift moves where they land, not what they read), so the
// old recording is looked at once per column of the run. The blur adds whole
// numbers times whole weights, exact in float in any order.
#include "nvhsKopf.glsl"
layout(local_size_x = 8, local_size_y = 8) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1) uniform sampler2D alt;
layout(binding = 2) uniform sampler2D feld;
layout(binding = 3, rgba8) uniform writeonly image2D aus;
layout(std430, binding = 1) readonly buffer Satz { vec4 p[]; };
layout(std430, binding = 2) readonly buffer Zeilen { vec4 zeilen[]; };

// The old recording's look at one pixel.
vec3 nvhsUE_misch(int x, int y) {
    vec3 c = nvhs_lies(alt, x, y);
    float g = nvhs_u8(0.299 * c.r + 0.587 * c.g + 0.114 * c.b);
    vec3 tint = floor(g * vec3(0.85, 1.0, 0.8));
    return nvhs_u8(c * 0.25 + tint * 0.75);
}

const int NVHSUE_LAUF = 8;

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = imageSize(aus);
    int y = g.y, w = n.x, h = n.y;
    if (!imGitter(g) || y >= h) return;
    int scroll = int(p[0].x);
    float schwelle = p[0].y;
    uint t = uint(p[0].z), k = uint(p[0].w) * 64u;
    vec4 z = zeilen[y];
    int x0 = g.x * NVHSUE_LAUF;
    vec3 s[NVHSUE_LAUF];
    for (int i = 0; i < NVHSUE_LAUF; ++i) s[i] = vec3(0.0);
    for (int dy = -1; dy <= 1; ++dy) {
        int yy = nvhs_r101(y + dy, h);
        vec3 m[NVHSUE_LAUF + 4];
        for (int c = 0; c < NVHSUE_LAUF + 4; ++c) m[c] = nvhsUE_misch(nvhs_r101(x0 - 2 + c, w), yy);
        for (int i = 0; i < NVHSUE_LAUF; ++i)
            for (int dx = -2; dx <= 2; ++dx) s[i] += m[i + dx + 2] * (nvhs_g5[dx + 2] * nvhs_g3[dy + 1]);
    }
    for (int i = 0; i < NVHSUE_LAUF; ++i) {
        int xs = x0 + i;
        if (xs >= w) break;
        float f = texelFetch(feld, ivec2(xs, y + scroll), 0).r;
        float m = clamp((f + z.x - schwelle) * 7.0, 0.0, 1.0);
        float al = 0.12 + 0.68 * m;
        vec3 o = nvhs_u8(s[i] / 64.0);
        vec3 r = floor(nvhs_lies(ein, xs, y) * (1.0 - al) + o * al);
        r = min(r + z.z, 255.0);
        r = clamp(r + nvhs_ganz(-6, 6, uint(xs), uint(y), t, k + 70u), 0.0, 255.0);
        nvhs_schreib(aus, ivec2(nvhs_mod(xs + int(z.y), w), y), r);
    }
}
