// vwf_gaussTiefe: vw_gauss.glsl's blur for the depth channel (g) alone, the
// only channel the surface reads of its blurred A; the other channels are
// written as 0. Same taps, weights and order per output as the shared blur.
// Texture 0 is read, texture 1 written; u.extra = (sigma, radius, direction
// 0 across / 1 down, 0).
#include "vw_kopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1) writeonly uniform image2D aus;

float vwfTap(ivec2 q, int kanal) { return texelFetch(ein, q, 0).g; }

#include "vwf_fenster.glsl"

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    bool quer = int(u.extra.z) == 0;
    ivec2 schritt = quer ? ivec2(1, 0) : ivec2(0, 1);
    ivec2 n = textureSize(ein, 0);
    ivec2 p = quer ? ivec2(g.x * vwfJe, g.y) : ivec2(g.x, g.y * vwfJe);
    float tiefe[vwfJe];
    vwfFenster(p, schritt, n, u.extra.x, int(u.extra.y), 0, tiefe);
    for (int k = 0; k < vwfJe; ++k) {
        ivec2 q = p + schritt * k;
        if (q.x < n.x && q.y < n.y) imageStore(aus, q, vec4(0.0, tiefe[k], 0.0, 0.0));
    }
}
