// Mouldy tape: up to five rows crossing dense mould (above 0.9, flagged per
// row by the step before), spread evenly over those rows.
#include "nvhsKopf.glsl"
layout(local_size_x = 256) in;
layout(binding = 0) uniform sampler2D maske;
layout(std430, binding = 1) buffer Zeilen { int zeilen[]; };
layout(std430, binding = 2) readonly buffer Treffer { uint treffer[]; };

void main() {
    uint t = gl_LocalInvocationID.x;
    ivec2 n = textureSize(maske, 0);
    int h = min(n.y, 1024);
    if (t == 0u) {
        int anzahl = 0;
        for (int y = 0; y < h; ++y) anzahl += int(treffer[y]);
        int schritt = max(1, anzahl / 5);
        int gewaehlt = 0, i = 0;
        for (int y = 0; y < h && gewaehlt < 5; ++y) {
            if (treffer[y] == 0u) continue;
            if (i % schritt == 0) {
                zeilen[1 + gewaehlt] = y;
                ++gewaehlt;
            }
            ++i;
        }
        zeilen[0] = gewaehlt;
    }
}
