// Realistic tape tangle: the picture wobbles and stretches, mirrored at the edges.
#include "nvhsEKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1, rgba16f) uniform writeonly image2D aus;
layout(std140, binding = 1) uniform Satz { vec4 p[1]; };  // a uniform block: one load for all pixels

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = imageSize(aus);
    if (!imGitter(g) || g.x >= n.x || g.y >= n.y) return;
    float w = float(n.x), h = float(n.y);
    float t = p[0].x, a = p[0].y, dehn = p[0].z, sk = 216.0 / h;
    float fx = float(g.x) + 0.5, fy = float(g.y) + 0.5;
    float wy = sin(fy * sk * (0.035 + 0.02 * a) + t) * h * 0.05 * a;
    float wx = (sin(fy * sk * 0.11 - 1.7 * t) + 0.6 * sin(fy * sk * 0.023 + 0.5 * t)) * w * 0.03 * a;
    imageStore(aus, g, vec4(nvhsE_spiegel(ein, vec2((fx * dehn + wx) / w, (fy + wy) / h)).rgb, 1.0));
}
