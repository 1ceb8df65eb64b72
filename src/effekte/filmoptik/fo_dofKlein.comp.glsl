// Depth of field, pass 1: the picture at quarter size in linear light with
// its bright parts boosted, and the circle of confusion in quarter-size
// pixels in alpha.
#include "fo_gemeinsam.glsl"
#include "fo_schaerfentiefe.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D bild;
layout(binding = 1, rgba16f) uniform writeonly image2D klein;

void main() {
    ivec2 q = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(q)) return;
    vec2 st = (vec2(q) + 0.5) / vec2(imageSize(klein));
    vec3 s = fo_weichBild(bild, st, 1.0 / vec2(textureSize(bild, 0)), 1.0);
    float m = max(s.r, max(s.g, s.b));
    float h = smoothstep(0.62, 1.0, m);
    s *= 1.0 + p[1].z * h * h;
    imageStore(klein, q, vec4(s, fo_coc(st) * 0.25));
}
