// Contour laboratory: the last jump-flooding step, which writes the chamfer
// distance to the cell's final seed (10000 without one) instead of the seed.
layout(binding = 0) uniform sampler2D von;
vec2 gmkSaat(ivec2 q) { return texelFetch(von, q, 0).xy; }
#include "gmkSprung.glsl"

void main() {
    ivec2 p = ivec2(floor(gl_FragCoord.xy));
    vec2 s = gmkSprung(p, textureSize(von, 0));
    farbe = vec4(s.x < 0.0 ? 10000.0 : gmkMass(vec2(p), s));
}
