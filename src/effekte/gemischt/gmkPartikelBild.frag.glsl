// Contour laboratory, particles: the picture at 36 % with the trails added.
#include "gmKopf.glsl"
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1) uniform sampler2D spuren;

void main() {
    ivec2 p = ivec2(floor(gl_FragCoord.xy));
    vec3 c = rundeWeg(0.36 * rundeWeg(255.0 * texelFetch(eingang, p, 0).rgb));
    vec3 s = rundeWeg(255.0 * texelFetch(spuren, p, 0).rgb);
    farbe = vec4(min(c + s, 255.0) / 255.0, 1.0);
}
