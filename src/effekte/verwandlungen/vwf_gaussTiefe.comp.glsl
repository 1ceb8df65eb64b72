// vwf_gaussTiefe: vw_gauss.glsl's blur for the depth channel (g) alone, the
// only channel the surface reads of its blurred A; the other channels are
// written as 0. Same taps, weights and order per output as the shared blur.
// Texture 0 is read, texture 1 written; u.extra = (sigma, radius, direction
// 0 across / 1 down, 0). Only the rectangle of buffer 1 is written (ints
// 12-15 across, 20-23 down: first x, y, last x, y), its first output at
// the first thread; an output depends on its position alone, so any part
// of the picture comes out as in a pass over all of it.
#include "vw_kopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1) writeonly uniform image2D aus;
layout(std430, binding = 1) readonly buffer Kasten { int kasten[]; };

float vwfTap(ivec2 q, int kanal) { return texelFetch(ein, q, 0).g; }

#include "vwf_fenster.glsl"

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    bool quer = int(u.extra.z) == 0;
    int r = quer ? 12 : 20;
    ivec2 von = ivec2(kasten[r], kasten[r + 1]), bis = ivec2(kasten[r + 2], kasten[r + 3]);
    ivec2 schritt = quer ? ivec2(1, 0) : ivec2(0, 1);
    ivec2 n = textureSize(ein, 0);
    ivec2 p = von + (quer ? ivec2(g.x * vwfJe, g.y) : ivec2(g.x, g.y * vwfJe));
    if (p.x > bis.x || p.y > bis.y) return;
    float tiefe[vwfJe];
    vwfFenster(p, schritt, n, u.extra.x, int(u.extra.y), 0, tiefe);
    for (int k = 0; k < vwfJe; ++k) {
        ivec2 q = p + schritt * k;
        if (q.x <= bis.x && q.y <= bis.y) imageStore(aus, q, vec4(0.0, tiefe[k], 0.0, 0.0));
    }
}
