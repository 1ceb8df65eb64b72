// Contour laboratory, sculpture: the metal relief blended 87 : 13 with the picture.
#include "gmKopf.glsl"
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1) uniform sampler2D feld;

void main() {
    vec2 p = floor(gl_FragCoord.xy);
    vec2 verh = vec2(textureSize(feld, 0)) / vec2(u.groesse);
    vec3 s = rundeWeg(gmLinear(feld, p, verh).rgb);
    vec3 f = rundeWeg(255.0 * texelFetch(eingang, ivec2(p), 0).rgb);
    farbe = vec4(clamp(rundeWeg(0.87 * s + 0.13 * f), 0.0, 255.0) / 255.0, 1.0);
}
