// Camcorder: the highlights above 190, blurred across.
#include "nvhsKopf.glsl"
#include "nvhsCC_kopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1, rgba32f) uniform writeonly image2D aus;
layout(std430, binding = 1) readonly buffer Satz { vec4 p[]; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = imageSize(aus);
    if (!imGitter(g) || g.x >= n.x || g.y >= n.y) return;
    imageStore(aus, g, vec4(nvhsCC_gauss(ein, g, n, ivec2(1, 0), p[0].z, int(p[0].w), true), 1.0));
}
