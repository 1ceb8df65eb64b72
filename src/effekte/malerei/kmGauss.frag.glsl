// One direction of a separable Gaussian over all four channels (sigma in
// extra.x, the step in extra.yz), with the reads clamped to the source;
// drawn into a target of the source's size.
#include "kmKopf.glsl"
layout(binding = 0) uniform sampler2D von;

void main() {
    farbe = kmGaussLinie(von, ivec2(gl_FragCoord.xy), ivec2(zuInt(u.extra.y), zuInt(u.extra.z)), u.extra.x);
}
