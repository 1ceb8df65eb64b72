// Copied cassette, second pass: torn bottom zone, grain, darker even lines.
#include "nvhsKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D aktuell;
layout(binding = 1, rgba8) uniform writeonly image2D aus;
layout(std430, binding = 1) readonly buffer Satz { vec4 p[]; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = imageSize(aus);
    if (!imGitter(g) || g.x >= n.x || g.y >= n.y) return;
    int x = g.x, y = g.y, w = n.x;
    int y0 = int(p[0].z);
    uint k = uint(p[1].y) * 64u;
    // 1 <= sh <= w, so one wrap is the remainder (no integer division, which
    // a CPU driver runs lane by lane); likewise the line parity below.
    int xs = (y0 >= 0 && y >= y0) ? x - int(p[0].w) : x;
    xs += xs < 0 ? w : 0;
    vec3 v = clamp(nvhs_lies(aktuell, xs, y) + nvhs_ganz(-8, 8, uint(xs), uint(y), uint(p[1].x), k + 20u), 0.0, 255.0);
    if ((y & 1) == 0) v = nvhs_idiv(v * 92.0, 100.0);
    nvhs_schreib(aus, g, v);
}
