// Contour laboratory: a middle jump-flooding step, seeds read and written.
layout(binding = 0) uniform sampler2D von;
vec2 gmkSaat(ivec2 q) { return texelFetch(von, q, 0).xy; }
#include "gmkSprung.glsl"

void main() {
    ivec2 p = ivec2(floor(gl_FragCoord.xy));
    farbe = vec4(gmkSprung(p, textureSize(von, 0)), 0.0, 0.0);
}
