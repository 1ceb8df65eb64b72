// vwf_gaussPool: one direction of a Gaussian blur whose sigma follows the
// puddle, max(0.5, max(1, ry / 2) / 4), reflect-101 borders. Textures: input
// 0, output 1; buffers: record 1, snapshot 2, direction 3 (0 across, 1 down).
#include "vwf_bildkopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1) writeonly uniform image2D aus;
layout(std430, binding = 3) readonly buffer Richtung { int richtung[]; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    VwfPfuetze pf = vwfPfuetze();
    float sigma = max(0.5, max(1.0, 0.5 * pf.ry) / 4.0);
    int radius = (int(rundeWeg(8.0 * sigma + 1.0)) | 1) / 2;
    ivec2 schritt = richtung[0] == 0 ? ivec2(1, 0) : ivec2(0, 1);
    ivec2 n = textureSize(ein, 0);
    float teiler = 2.0 * sigma * sigma;
    vec4 summe = vec4(0.0);
    float gewichte = 0.0;
    for (int j = -radius; j <= radius; ++j) {
        float w = j == 0 ? 1.0 : exp(-float(j * j) / teiler);
        summe += w * texelFetch(ein, vwSpiegel101(g + schritt * j, n), 0);
        gewichte += w;
    }
    imageStore(aus, g, summe / gewichte);
}
