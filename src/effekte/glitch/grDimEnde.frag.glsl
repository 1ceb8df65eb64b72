// The safety mix with the untouched picture and the cross-fade after a change.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
layout(binding = 0) uniform sampler2D kette;
layout(binding = 1) uniform sampler2D eingang;
layout(binding = 2) uniform sampler2D letzte;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec3 c = grLies(kette, p);
    if (d[0].x > 0.5) c = rundeWeg(c * d[0].y + grLies(eingang, p) * (1.0 - d[0].y));
    if (d[0].z > 0.5) c = rundeWeg(c * (1.0 - d[0].w) + grLies(letzte, p) * d[0].w);
    farbe = grAus(c);
}
