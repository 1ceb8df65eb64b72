// Pause: the held frame with a washed-out bar moving down, grain, every
// third line at 90 percent, the display on top.
#include "nvhsKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D stand;
layout(binding = 1) uniform sampler2D osd;
layout(binding = 2, rgba8) uniform writeonly image2D aus;
layout(std430, binding = 1) readonly buffer Satz { vec4 p[]; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = imageSize(aus);
    if (!imGitter(g) || g.x >= n.x || g.y >= n.y) return;
    int x = g.x, y = g.y, w = n.x;
    int y0 = int(p[0].x), y1 = int(p[0].y), sh = int(p[0].z);
    uint k = uint(p[1].x) * 64u;
    vec3 v = y >= y0 && y < y1 ? nvhs_u8(nvhs_lies(stand, nvhs_mod(x - sh, w), y) * 0.65 + 210.0 * 0.35)
                               : nvhs_lies(stand, x, y);
    v = clamp(v + nvhs_ganz(-5, 5, uint(x), uint(y), uint(p[0].w), k + 30u), 0.0, 255.0);
    if (y % 3 == 0) v = nvhs_idiv(v * 90.0, 100.0);
    nvhs_schreib(aus, g, nvhs_osd(v, osd, g));
}
