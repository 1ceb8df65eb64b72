// "Bewegungsspur": the trail, clamped for display, laid over the input by
// screen blending.
#include "dmGemeinsam.glsl"
layout(binding = 0) uniform sampler2D bild;
layout(binding = 1) uniform sampler2D spur;

void main() {
    vec3 c = lin(bild, uv).rgb;
    vec3 sp = clamp(lin(spur, uv).rgb, 0.0, 1.0);
    farbe = vec4(1.0 - (1.0 - c) * (1.0 - sp), 1.0);
}
