// The mean 15-bit grey of the picture: one group of 1024 threads adds the
// 1024 partial sums of grFilmMittelTeile by halving, with a barrier after
// each step; thread 0 writes sum / pixel count.
#include "grKopf.glsl"
layout(local_size_x = 1024) in;
layout(binding = 0) uniform sampler2D bild;
layout(binding = 1) uniform sampler2D teile;
layout(binding = 2, r32f) uniform writeonly image2D mittel;
shared float summen[1024];
void main() {
    uint l = gl_LocalInvocationID.x;
    ivec2 g = textureSize(bild, 0);
    summen[l] = texelFetch(teile, ivec2(int(l), 0), 0).r;
    barrier();
    for (uint halb = 512u; halb >= 1u; halb /= 2u) {
        if (l < halb) summen[l] += summen[l + halb];
        barrier();
    }
    if (l == 0u) imageStore(mittel, ivec2(0), vec4(summen[0] / float(g.x * g.y), 0.0, 0.0, 1.0));
}
