// Camcorder exposure, first step: the channel sum of each band row (whole
// numbers, exact), one thread per row so the rows spread over all cores.
#include "nvhsKopf.glsl"
layout(local_size_x = 64) in;
layout(binding = 0) uniform sampler2D ein;
layout(std430, binding = 2) buffer Zeilen { uint zeilen[]; };

void main() {
    int y = int(gl_GlobalInvocationID.x);
    ivec2 n = textureSize(ein, 0);
    if (!imGitter(ivec2(y, 0)) || y >= n.y) return;
    uint s = 0u;
    for (int x = 0; x < n.x; ++x) {
        vec3 c = nvhs_lies(ein, x, y);
        s += uint(c.r + c.g + c.b);
    }
    zeilen[y] = s;
}
