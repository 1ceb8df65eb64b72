// The rays added to the picture, stronger towards the source (forward
// scattering). w[0] = (intensity, source mode).
#include "laStrahl.glsl"
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1) uniform sampler2D strahlen;

void main() {
    float a = laAspekt();
    vec2 q = laStrahlQuelle(w[0].y);
    vec3 o = laLinear(lin(eingang, uv).rgb);
    float nah = 0.55 + 1.1 * exp(-1.6 * length((uv - q) * vec2(a, 1.0)));
    o += max(lin(strahlen, uv).rgb, 0.0) * w[0].x * nah;
    farbe = vec4(laSRGB(laSchulter(o)), 1.0);
}
