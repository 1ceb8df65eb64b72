// Weak station: ghost, gain towards grey, stretched snow with flakes, line
// noise, hum bar, colour fading and colour noise. Each invocation makes
// NVHSSS_LAUF neighbouring pixels of a row: the line's noise once, and the
// noise of the coarse grids (snow at half the width, colour at a sixth) once
// per grid point the run touches (at most six and four of them).
#include "nvhsKopf.glsl"
#include "nvhs_wahl.glsl"
layout(local_size_x = 8, local_size_y = 8) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1, rgba8) uniform writeonly image2D aus;
layout(std430, binding = 1) readonly buffer Satz { vec4 p[]; };

const int NVHSSS_LAUF = 8;

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = imageSize(aus);
    int y = g.y, w = n.x, h = n.y;
    if (!imGitter(g) || y >= h) return;
    float a = p[0].x;
    uint t = uint(p[0].z), k = uint(p[0].w) * 64u;
    int echo = int(p[1].x);
    int x0 = g.x * NVHSSS_LAUF;
    float zeile = nvhs_normal(0u, uint(y), t, k + 31u) * p[1].w;
    float brumm = sin(float(y) * 6.28318531 / float(h) - p[2].w) * p[2].x;
    // Snow: the run's sample positions advance at most half a sample per pixel.
    int w2 = max(1, w / 2);
    uint s0 = uint(nvhs_lin(x0, w2, w).x);
    float schnee[6];
    for (int j = 0; j < 6; ++j) schnee[j] = nvhs_normal(s0 + uint(j), uint(y), t, k + 30u);
    // Colour noise: a sixth of a sample per pixel, two rows per line.
    int nw = max(1, w / 6), nh = max(1, h / 2);
    vec2 by = nvhs_lin(y, nh, h);
    uint gy0 = uint(by.x), gy1 = uint(min(int(by.x) + 1, nh - 1));
    uint f0 = uint(nvhs_lin(x0, nw, w).x);
    vec2 oben[4], unten[4];
    for (int j = 0; j < 4; ++j) {
        uint gx = f0 + uint(j);
        oben[j] = vec2(nvhs_normal(gx, gy0, t, k + 32u), nvhs_normal(gx, gy0, t, k + 33u));
        unten[j] = vec2(nvhs_normal(gx, gy1, t, k + 32u), nvhs_normal(gx, gy1, t, k + 33u));
    }
    for (int i = 0; i < NVHSSS_LAUF; ++i) {
        int x = x0 + i;
        if (x >= w) break;
        vec3 q = nvhs_u8(nvhs_ycc(nvhs_lies(ein, x, y)));
        float luma = q.x;
        if (w > echo && x >= echo) {
            float e = nvhs_u8(nvhs_ycc(nvhs_lies(ein, x - echo, y))).x;
            luma = luma * (1.0 - 0.12 - 0.2 * a) + e * (0.12 + 0.2 * a);
        }
        luma = 118.0 + (luma - 118.0) * p[1].y;
        vec2 l = nvhs_lin(x, w2, w);
        int i0 = int(l.x), i1 = min(int(l.x) + 1, w2 - 1);
        float sn = mix(nvhs_wahl(schnee, i0 - int(s0)), nvhs_wahl(schnee, i1 - int(s0)), l.y);
        luma += sn * p[1].z + max(sn - 1.9, 0.0) * 60.0 * a;
        luma += zeile;
        luma += brumm;
        vec2 bx = nvhs_lin(x, nw, w);
        int gx0 = int(bx.x) - int(f0), gx1 = min(int(bx.x) + 1, nw - 1) - int(f0);
        vec2 c00 = nvhs_wahl(oben, gx0), c10 = nvhs_wahl(oben, gx1);
        vec2 c01 = nvhs_wahl(unten, gx0), c11 = nvhs_wahl(unten, gx1);
        vec2 cn = mix(mix(c00, c10, bx.y), mix(c01, c11, bx.y), by.y);
        vec2 c = 128.0 + (q.yz - 128.0) * p[2].y + cn * p[2].z;
        vec3 r = floor(clamp(vec3(luma, c), 0.0, 255.0));
        nvhs_schreib(aus, ivec2(x, y), nvhs_u8(nvhs_rgb(r)));
    }
}
