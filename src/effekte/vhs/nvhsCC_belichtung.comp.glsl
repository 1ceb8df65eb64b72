// Camcorder exposure: the mean brightness of the band (the row sums added
// by one group in shared memory) drives a damped follower of the gain.
#include "nvhsKopf.glsl"
layout(local_size_x = 256) in;
layout(binding = 0) uniform sampler2D ein;
layout(std430, binding = 1) buffer Zustand { float zustand[]; };
layout(std430, binding = 2) readonly buffer Zeilen { uint zeilen[]; };
shared uint summen[256];

void main() {
    uint t = gl_LocalInvocationID.x;
    ivec2 n = textureSize(ein, 0);
    int anzahl = n.x * n.y;
    uint s = 0u;
    for (int y = int(t); y < n.y; y += 256) s += zeilen[y];
    summen[t] = s;
    barrier();
    for (uint schritt = 128u; schritt > 0u; schritt >>= 1u) {
        if (t < schritt) summen[t] += summen[t + schritt];
        barrier();
    }
    if (t == 0u) {
        float mittel = float(summen[0]) / (3.0 * float(anzahl));
        float ziel = clamp(118.0 / max(mittel, 8.0), 0.6, 1.8);
        zustand[1] = 0.86 * zustand[1] + 0.035 * (ziel - zustand[0]);
        zustand[0] = clamp(zustand[0] + zustand[1], 0.5, 2.0);
    }
}
