// Sand-Zerfall: fixed-point grey 0..255 of the frame.
#include "gmKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1, r32f) uniform writeonly image2D grauAus;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    imageStore(grauAus, p, vec4(float(gmGrau8(texelFetch(eingang, p, 0).rgb))));
}
