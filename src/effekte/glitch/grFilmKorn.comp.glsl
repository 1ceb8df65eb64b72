// The grain's normal values once per position: texel (x, y) holds the hash
// of copy position (x - 1, y - 1), so the main pass sums nine texels
// instead of nine hashes (the same values).
#include "grKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0, r32f) uniform writeonly image2D korn;
void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    imageStore(korn, p, vec4(grGauss(uvec3(uvec2(p - 1 + 4096), uint(d[0].w))), 0.0, 0.0, 1.0));
}
