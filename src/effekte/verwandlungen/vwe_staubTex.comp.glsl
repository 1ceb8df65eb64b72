// vwe_staubTex: the dust sum of each pixel as a density in red.
// Texture: raw dust 0 (written); buffers: record 1, sums 2.
#include "vwe_kopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) writeonly uniform image2D roh;
layout(std430, binding = 2) readonly buffer Summe { uint summe[]; };

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    int k = p.y * int(effektGitter.x) + p.x;
    float d = k < summe.length() ? float(summe[k]) / vweStaubEins : 0.0;
    imageStore(roh, p, vec4(d, 0.0, 0.0, 0.0));
}
