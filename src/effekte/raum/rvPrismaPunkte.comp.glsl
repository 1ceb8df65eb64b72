// The prism's cell points of one frame as a table, so the draw pass fetches
// the 34 points each pixel needs instead of computing them.
// extra = (first cell x, first cell y, t, 0).
#include "rvPrismaPunkt.glsl"

layout(local_size_x = 8, local_size_y = 8) in;
layout(binding = 0, rg32f) uniform writeonly image2D rvPunkte;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (imGitter(p)) imageStore(rvPunkte, p, vec4(rvPrismaPunkt(u.extra.xy + vec2(p), u.extra.z), 0.0, 0.0));
}
