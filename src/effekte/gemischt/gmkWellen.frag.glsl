// Contour laboratory, waves: the picture rippled by the field (scaled to
// frame pixels) at 76 % with the ring light added.
#include "gmKopf.glsl"
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1) uniform sampler2D feld;
layout(binding = 2) uniform sampler2D overlay;

void main() {
    vec2 p = floor(gl_FragCoord.xy);
    vec2 groesse = vec2(u.groesse);
    vec2 klein = vec2(textureSize(feld, 0));
    vec2 verh = klein / groesse;
    vec2 verschub = gmLinear(feld, p, verh).xy * (groesse / klein);
    vec3 verzerrt = rundeWeg(255.0 * gmRemap(eingang, p + verschub).rgb);
    vec3 licht = rundeWeg(gmLinear(overlay, p, verh).rgb);
    farbe = vec4(clamp(rundeWeg(0.76 * verzerrt + 0.9 * licht), 0.0, 255.0) / 255.0, 1.0);
}
