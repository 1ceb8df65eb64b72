// One level up: the level itself (read exactly) plus the tent-filtered
// smaller level. w[0] = (weight of the level, weight of the smaller level).
#include "laBloom.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D ebene;
layout(binding = 1) uniform sampler2D kleiner;
layout(binding = 2, rgba16f) uniform writeonly image2D ausgabe;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    vec2 mitte = (vec2(p) + 0.5) / vec2(imageSize(ausgabe));
    vec2 px = 1.0 / vec2(textureSize(kleiner, 0));
    vec3 zelt = 4.0 * lin(kleiner, mitte).rgb;
    zelt += 2.0 * (lin(kleiner, mitte + vec2(px.x, 0.0)).rgb + lin(kleiner, mitte - vec2(px.x, 0.0)).rgb +
                   lin(kleiner, mitte + vec2(0.0, px.y)).rgb + lin(kleiner, mitte - vec2(0.0, px.y)).rgb);
    zelt += lin(kleiner, mitte + px).rgb + lin(kleiner, mitte - px).rgb + lin(kleiner, mitte + vec2(px.x, -px.y)).rgb +
            lin(kleiner, mitte + vec2(-px.x, px.y)).rgb;
    zelt /= 16.0;
    ivec2 n = textureSize(ebene, 0);
    vec3 selbst = texelFetch(ebene, clamp(p, ivec2(0), n - 1), 0).rgb;
    imageStore(ausgabe, p, vec4(min(selbst * w[0].x + zelt * w[0].y, vec3(60000.0)), 1.0));
}
