// Sand-Zerfall: the ring head moves past this frame's new grains.
#include "gmsTeile.glsl"
layout(local_size_x = 64) in;
layout(std430, binding = 1) buffer Zaehler { uint zaehler[]; };

void main() {
    if (gl_GlobalInvocationID.x != 0u) return;
    zaehler[0] = (zaehler[0] + min(zaehler[1], gmsNeuProBild)) % gmsRing;
    zaehler[1] = 0u;
}
