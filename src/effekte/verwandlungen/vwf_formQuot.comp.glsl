// vwf_formQuot: the blurred offset sums divided by the blurred weight, the
// weight-averaged offset of every grid cell back to both poses.
// Textures: blurred sums 0, blurred weight 1, result 2 (written).
#include "vw_kopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D b1;
layout(binding = 1) uniform sampler2D w2;
layout(binding = 2) writeonly uniform image2D aus;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    imageStore(aus, p, texelFetch(b1, p, 0) / max(texelFetch(w2, p, 0).r, 0.0001));
}
