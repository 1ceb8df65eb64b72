// Realistic stage: the recorder's blue screen without a signal, faintly noisy.
#include "nvhsKopf.glsl"
layout(std140, binding = 1) uniform Satz { vec4 p[1]; };  // a uniform block: one load for all pixels

void main() {
    uvec2 q = uvec2(gl_FragCoord.xy);
    float n = (nvhs_gleich(q.x, q.y, uint(p[0].y), uint(p[0].z) * 64u + 40u) - 0.5) * 0.012;
    farbe = vec4(vec3(20.0, 40.0, 190.0) / 255.0 + n, 1.0);
}
