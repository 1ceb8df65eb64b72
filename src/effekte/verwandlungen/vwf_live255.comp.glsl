// vwf_live255: the live picture (0..1) as a result on the 0..255 scale,
// rounded to whole levels. Textures: live 0, result 1 (written).
#include "vw_kopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1) writeonly uniform image2D aus;

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    vec3 c = texelFetch(ein, min(g, textureSize(ein, 0) - 1), 0).rgb;
    imageStore(aus, g, vec4(floor(c * 255.0 + 0.5), 1.0));
}
