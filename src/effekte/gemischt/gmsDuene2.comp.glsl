// Sand-Zerfall: the dune spreads sideways (a 9-tap Gaussian, sigma 1.7),
// sinks by 0.2 % per frame and never exceeds 45 % of the frame height.
#include "gmKopf.glsl"
layout(local_size_x = 64) in;
layout(std430, binding = 1) readonly buffer DueneTmp { float dueneTmp[]; };
layout(std430, binding = 2) writeonly buffer Duene { float duene[]; };

void main() {
    int c = int(gl_GlobalInvocationID.x);
    int w = int(u.groesse.x);
    if (c >= w) return;
    float summe = 0.0;
    float gewichte = 0.0;
    for (int i = -4; i <= 4; ++i) {
        float g = exp(-float(i * i) / (2.0 * 1.7 * 1.7));
        summe += g * dueneTmp[gmSpiegel101(c + i, w)];
        gewichte += g;
    }
    duene[c] = min(0.998 * (summe / gewichte), 0.45 * u.groesse.y);
}
