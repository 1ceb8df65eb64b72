// Realistic camcorder in focus: the across pass with its one tap of weight 1
// (the focus pass at radius 0 gives exactly these values without its loop and
// weights), in linear light, times the exposure gain and a warm white balance.
#include "nvhsECCKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1, rgba16f) uniform writeonly image2D aus;
layout(std140, binding = 2) uniform Zustand { vec2 zustand; };  // gain and its rate

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = imageSize(aus);
    if (!imGitter(g) || g.x >= n.x || g.y >= n.y) return;
    vec2 uv = (vec2(g) + 0.5) / vec2(n);
    vec3 c = nvhsE_linear(lin(ein, uv).rgb);
    imageStore(aus, g, vec4(c * zustand.x * vec3(1.10, 1.0, 0.80), 1.0));
}
