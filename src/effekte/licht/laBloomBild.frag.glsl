// The glow mixed into the picture in scene light, then compressed back.
// w[0] = (mix share, 1 / sum of the level weights, glow saturation).
#include "laBloom.glsl"
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1) uniform sampler2D gluehen;

void main() {
    vec3 h = laAufweiten(laLinear(lin(eingang, uv).rgb));
    vec3 b = max(lin(gluehen, uv).rgb * w[0].y, 0.0);
    b = max(mix(vec3(laLum(b)), b, w[0].z), 0.0);
    vec3 o = mix(h, b, clamp(w[0].x, 0.0, 1.0));
    farbe = vec4(laSRGB(laEinpassen(o)), 1.0);
}
