// Copied cassette, the torn bottom zone: from line y0 (p[0].z) down, the
// softened frame moved right by sh and wrapped round, with grain and darker
// even lines. Runs only on frames with a tear, one thread a pixel of the
// zone, after nvhsKK_haupt has written `aktuell` and the rest of `aus`.
#include "nvhsKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D aktuell;
layout(binding = 1, rgba8) uniform writeonly image2D aus;
layout(std430, binding = 1) readonly buffer Satz { vec4 p[]; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = imageSize(aus);
    int y0 = int(p[0].z);
    int x = g.x, y = y0 + g.y, w = n.x;
    if (!imGitter(g) || y0 < 0 || x >= n.x || y >= n.y) return;
    uint k = uint(p[1].y) * 64u;
    // 1 <= sh <= w, so one wrap is the remainder (no integer division, which
    // a CPU driver runs lane by lane); likewise the line parity below.
    int xs = x - int(p[0].w);
    xs += xs < 0 ? w : 0;
    vec3 v = clamp(nvhs_lies(aktuell, xs, y) + nvhs_ganz(-8, 8, uint(xs), uint(y), uint(p[1].x), k + 20u), 0.0, 255.0);
    if ((y & 1) == 0) v = nvhs_idiv(v * 92.0, 100.0);
    nvhs_schreib(aus, ivec2(x, y), v);
}
