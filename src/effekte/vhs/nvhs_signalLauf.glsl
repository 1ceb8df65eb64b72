// The played-back tape picture: timebase wobble, tracking band, head
// switching with dropout noise, luma noise, chroma from the reduced plane
// with per-line offsets. Each invocation plays NVHS_LAUF neighbouring pixels
// of a line as they lie on the tape (the line's shift moves where they land,
// not what they read), so what belongs to the line (shift, line noise,
// chroma offsets) is worked out once per run and the run reads each chroma
// sample it touches once. The entry defines `nvhs_signalY(p)`, the reduced
// luma at band pixel p, and NVHS_AUSFALL: 1 for the frames with head
// switching (their dropout noise), 0 for the others, which need none.
#include "nvhs_wahl.glsl"
layout(local_size_x = 8, local_size_y = 8) in;
layout(binding = 1) uniform sampler2D chroma;
layout(binding = 2, rgba8) uniform writeonly image2D aus;
layout(std430, binding = 1) readonly buffer Satz { vec4 p[]; };

const int NVHS_LAUF = 8;

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = imageSize(aus);
    int y = g.y, w = n.x, h = n.y;
    if (!imGitter(g) || y >= h) return;
    float wear = p[0].x;
    uint k = uint(p[0].z) * 64u;
    uint ut = uint(p[0].w);
    int kopfOben = h - max(2, h / 18);
    bool kopf = p[1].y > 0.5;
    int shift = int(roundEven(1.2 * wear * sin(float(y) * 0.093 + p[0].y)));
    int top = int(p[1].x);
    if (top >= 0 && y >= top && y < min(h, top + max(2, h / 13))) shift += max(1, int(roundEven(5.0 * wear)));
    if (w <= 1) shift = 0;
    if (kopf && y >= kopfOben) shift += max(1, w / 30);
    float zeilenRauschen = nvhs_normal(0u, uint(y), ut, k + 1u) * 2.2 * wear;
    vec2 versatz = vec2(nvhs_ganz(-3, 3, 0u, uint(y), ut, k + 3u), nvhs_ganz(-3, 3, 1u, uint(y), ut, k + 3u));
    bool ausfall = kopf && y >= kopfOben && y < kopfOben + min(2, h - kopfOben);
    // The chroma plane has at most a seventh of the width plus half a sample
    // (at least one sample for every 2 pixels): a run of eight touches at most
    // four of its columns.
    ivec2 cn = textureSize(chroma, 0);
    vec2 ly = nvhs_lin(y, cn.y, h);
    int iy = int(ly.x), iy1 = min(iy + 1, cn.y - 1);
    int x0 = g.x * NVHS_LAUF;
    int c0 = int(nvhs_lin(x0, cn.x, w).x);
    vec2 oben[4], unten[4];
    for (int j = 0; j < 4; ++j) {
        int c = min(c0 + j, cn.x - 1);
        oben[j] = roundEven(texelFetch(chroma, ivec2(c, iy), 0).gb * 255.0);
        unten[j] = roundEven(texelFetch(chroma, ivec2(c, iy1), 0).gb * 255.0);
    }

    for (int i = 0; i < NVHS_LAUF; ++i) {
        int xs = x0 + i;
        if (xs >= w) break;
        int x = nvhs_mod(xs + shift, w);
        float Y = nvhs_signalY(ivec2(xs, y)) + zeilenRauschen + nvhs_normal(uint(xs), uint(y), ut, k + 2u) * 4.0 * wear;
        Y = floor(clamp(Y, 0.0, 255.0));
        vec2 lx = nvhs_lin(xs, cn.x, w);
        int ix = int(lx.x) - c0;
        int ix1 = min(int(lx.x) + 1, cn.x - 1) - c0;
        vec2 c00 = nvhs_wahl(oben, ix), c10 = nvhs_wahl(oben, ix1);
        vec2 c01 = nvhs_wahl(unten, ix), c11 = nvhs_wahl(unten, ix1);
        vec2 cc = nvhs_u8(mix(mix(c00, c10, lx.y), mix(c01, c11, lx.y), ly.y));
        cc = clamp(cc + versatz, 0.0, 255.0);
#if NVHS_AUSFALL
        if (ausfall) Y = nvhs_ganz(0, 255, uint(x), uint(y), ut, k + 4u);
#endif
        nvhs_schreib(aus, ivec2(x, y), nvhs_u8(nvhs_rgb(vec3(Y, cc))));
    }
}
