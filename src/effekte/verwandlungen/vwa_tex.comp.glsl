// vwa_tex: the sums of each pixel as (red, green, blue, weight).
// Texture: raw sums 0 (written); buffers: record 1, sums weight 2, red 3, green 4, blue 5.
#include "vwa_kopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) writeonly uniform image2D roh;
layout(std430, binding = 2) readonly buffer SummeW { uint sw[]; };
layout(std430, binding = 3) readonly buffer SummeR { uint sr[]; };
layout(std430, binding = 4) readonly buffer SummeG { uint sg[]; };
layout(std430, binding = 5) readonly buffer SummeB { uint sb[]; };

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    int k = p.y * int(effektGitter.x) + p.x;
    if (k >= sw.length()) return;
    imageStore(roh, p, vec4(float(sr[k]) / vwaFarbeEins, float(sg[k]) / vwaFarbeEins, float(sb[k]) / vwaFarbeEins,
                            float(sw[k]) / vwaGewichtEins));
}
