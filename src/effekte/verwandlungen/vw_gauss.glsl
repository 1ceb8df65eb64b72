// <px>_gauss: one direction of a Gaussian blur (as OpenCV's separable filter
// with reflect-101 borders, all four channels). Texture 0 is read, texture 1
// written; u.extra = (sigma, radius, direction 0 across / 1 down, 0).
#include "vw_kopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1) writeonly uniform image2D aus;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    float sigma = u.extra.x;
    int radius = int(u.extra.y);
    ivec2 schritt = int(u.extra.z) == 0 ? ivec2(1, 0) : ivec2(0, 1);
    ivec2 n = textureSize(ein, 0);
    vec4 summe = vec4(0.0);
    float gewichte = 0.0;
    for (int i = -radius; i <= radius; ++i) {
        float w = i == 0 ? 1.0 : exp(-float(i * i) / (2.0 * sigma * sigma));
        summe += texelFetch(ein, vwSpiegel101(p + schritt * i, n), 0) * w;
        gewichte += w;
    }
    imageStore(aus, p, summe / gewichte);
}
