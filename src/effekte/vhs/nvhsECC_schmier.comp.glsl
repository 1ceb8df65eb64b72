// Realistic camcorder: the charge smear of a CCD column, the mean of the
// column's highlights (one thread per column, row 0 written). Groups are one
// row high: the pass runs one row of threads.
#include "nvhsEKopf.glsl"
layout(local_size_x = 64, local_size_y = 1) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1, r16f) uniform writeonly image2D aus;

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = textureSize(ein, 0);
    if (!imGitter(g) || g.x >= n.x || g.y != 0) return;
    float summe = 0.0;
    for (int y = 0; y < n.y; ++y) summe += dot(texelFetch(ein, ivec2(g.x, y), 0).rgb, vec3(0.333));
    imageStore(aus, ivec2(g.x, 0), vec4(summe / float(n.y)));
}
