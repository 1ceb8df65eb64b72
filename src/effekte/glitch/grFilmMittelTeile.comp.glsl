// The first half of the mean grey: 1024 partial sums, thread l summing the
// 15-bit grey of pixels l, l + 1024, ... (spread over many groups, so the
// long serial sums run in parallel; grFilmMittel adds them as one tree).
#include "grKopf.glsl"
layout(local_size_x = 64) in;
layout(binding = 0) uniform sampler2D bild;
layout(binding = 1, r32f) uniform writeonly image2D teile;
void main() {
    uint l = gl_GlobalInvocationID.x;
    ivec2 g = textureSize(bild, 0);
    uint n = uint(g.x * g.y);
    float s = 0.0;
    for (uint i = l; i < n; i += 1024u) s += grGrau(grLies(bild, ivec2(int(i) % g.x, int(i) / g.x)));
    if (imGitter(ivec2(gl_GlobalInvocationID.xy))) imageStore(teile, ivec2(int(l), 0), vec4(s, 0.0, 0.0, 1.0));
}
