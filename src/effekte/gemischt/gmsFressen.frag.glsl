// Sand-Zerfall: the holes fade (into the other hole texture). Drawn into a
// texture that keeps per pixel the faded values of its two neighbours on
// either side of its row (reflected at the edges), so the picture's 5 x 5
// blur of the holes takes two reads a row, not five.
#include "gmKopf.glsl"
#include "gmsTeile.glsl"
layout(binding = 0) uniform sampler2D gefressen;
layout(binding = 1, r32f) uniform writeonly image2D verblasst;

void main() {
    ivec2 p = ivec2(floor(gl_FragCoord.xy));
    int w = textureSize(gefressen, 0).x;
    float g[5];
    for (int i = 0; i < 5; ++i) g[i] = 0.93 * texelFetch(gefressen, ivec2(gmsSpiegelNah(p.x + i - 2, w), p.y), 0).r;
    imageStore(verblasst, p, vec4(g[2]));
    farbe = vec4(g[0], g[1], g[3], g[4]);
}
