// vwf_gitterTex: the three sums of each doubled-grid cell as
// (dx sum, dy sum, weight, 0). Texture: output 0; buffers: record 1, sums 2, 3, 4.
#include "vw_kopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) writeonly uniform image2D roh;
layout(std430, binding = 2) readonly buffer SX { int fsx[]; };
layout(std430, binding = 3) readonly buffer SY { int fsy[]; };
layout(std430, binding = 4) readonly buffer SW { int fw[]; };

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    int k = p.y * int(effektGitter.x) + p.x;
    if (k >= fw.length()) return;
    imageStore(roh, p, vec4(float(fsx[k]) / 256.0, float(fsy[k]) / 256.0, float(fw[k]) / 65536.0, 0.0));
}
