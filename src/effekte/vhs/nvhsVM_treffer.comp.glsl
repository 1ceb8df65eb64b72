// Mouldy tape, first step of the row search: 1 for each band row whose
// mask exceeds 0.9 somewhere, one thread per row so the rows spread over all cores.
#include "nvhsKopf.glsl"
layout(local_size_x = 64) in;
layout(binding = 0) uniform sampler2D maske;
layout(std430, binding = 2) buffer Treffer { uint treffer[]; };

void main() {
    int y = int(gl_GlobalInvocationID.x);
    ivec2 n = textureSize(maske, 0);
    if (!imGitter(ivec2(y, 0)) || y >= n.y) return;
    float m = 0.0;
    for (int x = 0; x < n.x; ++x) m = max(m, texelFetch(maske, ivec2(x, y), 0).r);
    treffer[y] = m > 0.9 ? 1u : 0u;
}
