// "Oszilloskop": phosphor = min(old x decay + hits / 256 x gain, 8); extra =
// (decay, gain, -, -). Textures: 0 the old phosphor, 1 the new; buffer 1 the
// hit counters, row by row.
#include "dmGemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D alt;
layout(binding = 1, r16f) uniform writeonly image2D neu;
layout(std430, binding = 1) readonly buffer DmTreffer {
    uint treffer[];
};

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = imageSize(neu);
    if (!imGitter(g) || any(greaterThanEqual(g, n))) return;
    float t = float(treffer[g.y * n.x + g.x]) / 256.0;
    float v = texelFetch(alt, g, 0).r * u.extra.x + t * u.extra.y;
    imageStore(neu, g, vec4(min(v, 8.0)));
}
