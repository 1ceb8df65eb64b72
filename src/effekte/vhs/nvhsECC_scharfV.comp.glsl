// Realistic camcorder in focus: the down pass with its one tap of weight 1
// (the focus pass at radius 0 without its loop and weights).
#include "nvhsECCKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1, rgba16f) uniform writeonly image2D aus;

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = imageSize(aus);
    if (!imGitter(g) || g.x >= n.x || g.y >= n.y) return;
    vec2 uv = (vec2(g) + 0.5) / vec2(n);
    imageStore(aus, g, vec4(lin(ein, uv).rgb, 1.0));
}
