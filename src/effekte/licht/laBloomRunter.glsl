// One step down the glow pyramid: the 13-tap filter at each output texel's
// centre, one source texel apart; LA_BLOOM_VOR (true for the first level)
// linearises and expands the picture first.
#include "laBloom.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D quelle;
layout(binding = 1, rgba16f) uniform writeonly image2D ausgabe;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    vec2 mitte = (vec2(p) + 0.5) / vec2(imageSize(ausgabe));
    vec2 px = 1.0 / vec2(textureSize(quelle, 0));
    imageStore(ausgabe, p, vec4(min(laBloom13(quelle, mitte, px, LA_BLOOM_VOR), vec3(60000.0)), 1.0));
}
