// Realistic stage: the chroma averaged over the area of one chroma sample
// (4 x 2 linear samples), smeared with the previous frame when asked. The
// entry sets nvhsE_ohneNachziehen: without the smear the program has no read
// of the previous frame at all. With nvhsE_ZEILEN defined the chroma is a
// row texture (a 1D array, one layer per row), read so by the playback.
// A fragment pass drawn with vhsFlaechig, written with imageStore.
#include "nvhsEKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
#ifdef nvhsE_ZEILEN
layout(binding = 1) uniform sampler1DArray vorige;
layout(binding = 2, rg16f) uniform writeonly image1DArray neu;
#else
layout(binding = 1) uniform sampler2D vorige;
layout(binding = 2, rg16f) uniform writeonly image2D neu;
#endif
layout(std140, binding = 1) uniform Satz { vec4 P[10]; };  // a uniform block: one load for all

void main() {
    ivec2 g = ivec2(gl_FragCoord.xy);
    ivec2 n = imageSize(neu);
    if (g.x >= n.x || g.y >= n.y) return;
    float H = P[6].y;
    vec2 c = vec2(0.0);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i) {
            float uu = (float(g.x) + (float(i) + 0.5) / 4.0) / float(n.x);
            float v = (float(g.y) + (float(j) + 0.5) / 2.0) / float(n.y) * H - P[5].y;
            v = v - H * floor(v / H);
            c += nvhsE_yuv(lin(quelle, vec2(uu, v / H)).rgb).yz;
        }
    c /= 8.0;
    if (!nvhsE_ohneNachziehen && P[7].y > 0.5) c = mix(c, texelFetch(vorige, g, 0).rg, P[7].x);
    imageStore(neu, g, vec4(c, 0.0, 1.0));
}
