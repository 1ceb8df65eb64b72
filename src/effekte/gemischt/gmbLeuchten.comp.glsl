// Bio-Wucherung: the coloured pattern (0..255) that the glow blurs, weighted
// by the pattern's level, so a grid without pattern glows nowhere.
#include "gmKopf.glsl"
#include "gmbFarbe.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D uvZust;
layout(binding = 1) uniform sampler2D lut;
layout(binding = 2, rgba32f) uniform writeonly image2D glow;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    float stufe = gmbStufe(texelFetch(uvZust, p, 0).y);
    imageStore(glow, p, vec4(rundeWeg(gmbTabelle(lut, stufe, u.extra.x) * stufe), 0.0));
}
