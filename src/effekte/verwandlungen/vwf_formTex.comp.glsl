// vwf_formTex: the sums of each grid cell as textures, t1 = (AX, AY, BX, BY)
// and t2 = (W, 0, 0, 0). Textures: t1 0, t2 1 (written); buffers: record 1
// (not read), AX 2, AY 3, BX 4, BY 5, W 6.
#include "vwf_formkopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) writeonly uniform image2D t1;
layout(binding = 1) writeonly uniform image2D t2;
layout(std430, binding = 2) readonly buffer AX { int ax[]; };
layout(std430, binding = 3) readonly buffer AY { int ay[]; };
layout(std430, binding = 4) readonly buffer BX { int bx[]; };
layout(std430, binding = 5) readonly buffer BY { int by[]; };
layout(std430, binding = 6) readonly buffer W { int wsum[]; };

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    int k = p.y * imageSize(t1).x + p.x;
    if (k >= wsum.length()) return;
    imageStore(t1, p, vec4(float(ax[k]), float(ay[k]), float(bx[k]), float(by[k])) / vwfFormVersatzEins);
    imageStore(t2, p, vec4(float(wsum[k]) / vwfFormGewichtEins, 0.0, 0.0, 0.0));
}
