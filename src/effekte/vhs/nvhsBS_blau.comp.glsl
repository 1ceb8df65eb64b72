// Tape jam: the recorder's blue screen with a trace of noise.
#include "nvhsKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0, rgba8) uniform writeonly image2D aus;
layout(std430, binding = 1) readonly buffer Satz { vec4 p[]; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = imageSize(aus);
    if (!imGitter(g) || g.x >= n.x || g.y >= n.y) return;
    uint k = uint(p[1].x) * 64u;
    float r = nvhs_ganz(-6, 6, uint(g.x), uint(g.y), uint(p[0].w), k + 40u);
    nvhs_schreib(aus, g, clamp(vec3(20.0, 40.0, 190.0) + r, 0.0, 255.0));
}
