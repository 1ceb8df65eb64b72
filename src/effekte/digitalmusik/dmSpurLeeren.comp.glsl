// "Bewegungsspur": clears a trail texture.
#include "dmGemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0, rgba16f) uniform writeonly image2D spur;

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g) || any(greaterThanEqual(g, imageSize(spur)))) return;
    imageStore(spur, g, vec4(0.0));
}
