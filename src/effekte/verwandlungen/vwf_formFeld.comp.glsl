// vwf_formFeld: per pixel, where it comes from in both poses (the smoothed
// offset field), the figure's alpha (both masks blended by s, faded where
// few points are near) and depth, and the figure's column extent.
// Textures: field 0, blurred weight sigma 2 (bound, not read) 1, sigma 1
// 2, masks A 3 and B 4, depths A 5 and B 6, A 7, M 8, AS 9 (written);
// buffers: record 1, box 2 (the atomic maximum of x; the surface reads it),
// extent 3 (the maxima of -x, x, -y and y over every pixel of the figure:
// the surface runs over that rectangle alone).
#include "vwf_formkopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D feld;
layout(binding = 2) uniform sampler2D gewicht1;
layout(binding = 3) uniform sampler2D maskeA;
layout(binding = 4) uniform sampler2D maskeB;
layout(binding = 5) uniform sampler2D tiefeA;
layout(binding = 6) uniform sampler2D tiefeB;
layout(binding = 7) writeonly uniform image2D texA;
layout(binding = 8) writeonly uniform image2D texM;
layout(binding = 9) writeonly uniform image2D texAS;
layout(std430, binding = 2) buffer Rahmen { int box[]; };
layout(std430, binding = 3) buffer Kasten { int kasten[]; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    vec2 p = vec2(g);
    vec2 uv = (p + 0.5) / P.groesse;
    vec4 b = vwUV(feld, vwLin, uv);
    vec2 ma = p + b.xy, mb = p + b.zw;
    float dichte = vwUV(gewicht1, vwLin, uv).r / max(0.0001, P.erwartet);
    float dek = clamp(2.5 * dichte, 0.0, 1.0);
    float alpha = (vwRemap(maskeA, vwNull, ma).r * (1.0 - P.s) + vwRemap(maskeB, vwNull, mb).r * P.s) * dek;
    float tiefe = vwRemap(tiefeA, vwNull, ma).r * (1.0 - P.s) + vwRemap(tiefeB, vwNull, mb).r * P.s;
    imageStore(texA, g, vec4(alpha, tiefe, 0.0, 2.0));
    imageStore(texM, g, vec4(ma, mb));
    imageStore(texAS, g, vec4(alpha, 0.0, 0.0, 0.0));
    // Most pixels lie left of the maximum already: a plain read spares them
    // the contended atomic (the maximum only grows, so a stale read merely
    // lets one through).
    if (alpha > 0.003 && box[0] < g.x) atomicMax(box[0], g.x);
    if (alpha != 0.0) {
        if (kasten[0] < -g.x) atomicMax(kasten[0], -g.x);
        if (kasten[1] < g.x) atomicMax(kasten[1], g.x);
        if (kasten[2] < -g.y) atomicMax(kasten[2], -g.y);
        if (kasten[3] < g.y) atomicMax(kasten[3], g.y);
    }
}
