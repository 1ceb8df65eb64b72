// The noise tile: four independent hash channels per texel.
#include "kmKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0, rgba16f) uniform writeonly image2D kachel;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    imageStore(kachel, p, vec4(kmHash(p, 1), kmHash(p, 2), kmHash(p, 3), kmHash(p, 4)));
}
