// Weak station: ghost, gain towards grey, stretched snow with flakes, line
// noise, hum bar, colour fading and colour noise.
#include "nvhsKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1, rgba8) uniform writeonly image2D aus;
layout(std430, binding = 1) readonly buffer Satz { vec4 p[]; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = imageSize(aus);
    if (!imGitter(g) || g.x >= n.x || g.y >= n.y) return;
    int x = g.x, y = g.y, w = n.x, h = n.y;
    float a = p[0].x;
    uint t = uint(p[0].z), k = uint(p[0].w) * 64u;
    int echo = int(p[1].x);
    vec3 q = nvhs_u8(nvhs_ycc(nvhs_lies(ein, x, y)));
    float luma = q.x;
    if (w > echo && x >= echo) {
        float e = nvhs_u8(nvhs_ycc(nvhs_lies(ein, x - echo, y))).x;
        luma = luma * (1.0 - 0.12 - 0.2 * a) + e * (0.12 + 0.2 * a);
    }
    luma = 118.0 + (luma - 118.0) * p[1].y;
    int w2 = max(1, w / 2);
    vec2 l = nvhs_lin(x, w2, w);
    uint i0 = uint(l.x), i1 = uint(min(int(l.x) + 1, w2 - 1));
    float sn = mix(nvhs_normal(i0, uint(y), t, k + 30u), nvhs_normal(i1, uint(y), t, k + 30u), l.y);
    luma += sn * p[1].z + max(sn - 1.9, 0.0) * 60.0 * a;
    luma += nvhs_normal(0u, uint(y), t, k + 31u) * p[1].w;
    luma += sin(float(y) * 6.28318531 / float(h) - p[2].w) * p[2].x;
    int nw = max(1, w / 6), nh = max(1, h / 2);
    vec2 bx = nvhs_lin(x, nw, w), by = nvhs_lin(y, nh, h);
    uint gx0 = uint(bx.x), gx1 = uint(min(int(bx.x) + 1, nw - 1));
    uint gy0 = uint(by.x), gy1 = uint(min(int(by.x) + 1, nh - 1));
    vec2 c00 = vec2(nvhs_normal(gx0, gy0, t, k + 32u), nvhs_normal(gx0, gy0, t, k + 33u));
    vec2 c10 = vec2(nvhs_normal(gx1, gy0, t, k + 32u), nvhs_normal(gx1, gy0, t, k + 33u));
    vec2 c01 = vec2(nvhs_normal(gx0, gy1, t, k + 32u), nvhs_normal(gx0, gy1, t, k + 33u));
    vec2 c11 = vec2(nvhs_normal(gx1, gy1, t, k + 32u), nvhs_normal(gx1, gy1, t, k + 33u));
    vec2 cn = mix(mix(c00, c10, bx.y), mix(c01, c11, bx.y), by.y);
    vec2 c = 128.0 + (q.yz - 128.0) * p[2].y + cn * p[2].z;
    vec3 r = floor(clamp(vec3(luma, c), 0.0, 255.0));
    nvhs_schreib(aus, g, nvhs_u8(nvhs_rgb(r)));
}
