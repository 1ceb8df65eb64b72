// Contour laboratory: the first jump-flooding step straight on the Canny
// state, where every edge cell (state above 1.5) is its own seed and the
// rest have none: the seed picture is never stored.
layout(binding = 0) uniform sampler2D zust;
vec2 gmkSaat(ivec2 q) { return texelFetch(zust, q, 0).r > 1.5 ? vec2(q) : vec2(-1.0); }
#include "gmkSprung.glsl"

void main() {
    ivec2 p = ivec2(floor(gl_FragCoord.xy));
    farbe = vec4(gmkSprung(p, textureSize(zust, 0)), 0.0, 0.0);
}
