// The mean 15-bit grey of the picture: one group of 1024 threads, each
// summing every 1024th pixel, then a tree reduction in group memory.
#include "grKopf.glsl"
layout(local_size_x = 1024) in;
layout(binding = 0) uniform sampler2D bild;
layout(binding = 1, r32f) uniform writeonly image2D mittel;
shared float summen[1024];
void main() {
    uint l = gl_LocalInvocationID.x;
    ivec2 g = textureSize(bild, 0);
    uint n = uint(g.x * g.y);
    float s = 0.0;
    for (uint i = l; i < n; i += 1024u) s += grGrau(grLies(bild, ivec2(int(i) % g.x, int(i) / g.x)));
    summen[l] = s;
    barrier();
    for (uint halb = 512u; halb >= 1u; halb /= 2u) {
        if (l < halb) summen[l] += summen[l + halb];
        barrier();
    }
    if (l == 0u) imageStore(mittel, ivec2(0), vec4(summen[0] / float(n), 0.0, 0.0, 1.0));
}
