// "Bewegungsspur": the new trail = max(old trail x decay, colour x motion x
// gain), per channel and unclamped; extra = (decay, gain, colour mode,
// rainbow phase). Textures: 0 the input, 1 the previous input, 2 the old
// trail, 3 the new trail. All reads unfiltered.
#include "dmGemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1) uniform sampler2D vorher;
layout(binding = 2) uniform sampler2D alt;
layout(binding = 3, rgba16f) uniform writeonly image2D neu;

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = imageSize(neu);
    if (!imGitter(g) || any(greaterThanEqual(g, n))) return;
    vec3 e = texelFetch(eingang, g, 0).rgb;
    vec3 v = texelFetch(vorher, g, 0).rgb;
    float bew = smoothstep(0.05, 0.22, length(e - v)) * u.extra.y;
    int art = int(u.extra.z);
    vec3 farb;
    if (art == 0)
        farb = dmFarbton(u.extra.w + 0.35 * float(g.y) / float(n.y));
    else if (art == 1)
        farb = fract(u.extra.w) < 0.5 ? vec3(1.0, 0.2, 0.75) : vec3(0.15, 0.9, 1.0);
    else
        farb = e / max(dmMaxKanal(e), 0.2);
    vec3 s = max(texelFetch(alt, g, 0).rgb * u.extra.x, farb * bew);
    imageStore(neu, g, vec4(s, 1.0));
}
