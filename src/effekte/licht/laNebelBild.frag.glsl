// Fog over the scene: the fog colour follows the scene's mean colour,
// limited to 0.18...0.85 in brightness; fogged parts blend towards the
// blurred copy. w[0].x = variant (0 haze is tinted blue).
#include "laHilfen.glsl"
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1) uniform sampler2D weich;
layout(binding = 2) uniform sampler2D feld;

void main() {
    float T = clamp(lin(feld, uv).r, 0.0, 1.0);
    vec3 m = max(z[2].rgb, 0.0);
    float ml = max(laLum(m), 0.001);
    vec3 A = mix(vec3(1.0), m / ml, 0.25) * clamp(1.6 * ml + 0.12, 0.18, 0.85);
    if (w[0].x < 0.5) A *= vec3(0.9, 0.97, 1.1);
    vec3 szene = mix(laLinear(lin(eingang, uv).rgb), max(lin(weich, uv).rgb, 0.0), 0.8 * (1.0 - T));
    vec3 o = szene * T + A * (1.0 - T);
    farbe = vec4(laSRGB(laSchulter(o)), 1.0);
}
