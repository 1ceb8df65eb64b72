// Bio-Wucherung: the picture reduced to the grid by area averaging to whole
// 8-bit values, then fixed-point grey 0..255; extra.xy = frame / grid size.
#include "gmKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1, r32f) uniform writeonly image2D grauAus;

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    imageStore(grauAus, g, vec4(float(gmGrau8(gmFlaeche(eingang, g, u.extra.xy).rgb / 255.0))));
}
