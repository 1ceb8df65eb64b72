// What scatters: only light clearly brighter than the scene's mean passes.
// w[0].x = lowest threshold.
#include "laHilfen.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1, rgba16f) uniform writeonly image2D maske;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    vec2 n = vec2(imageSize(maske));
    vec2 mitte = (vec2(p) + 0.5) / n;
    vec2 v = 0.25 / n;
    vec3 c = 0.25 * (laLinear(lin(eingang, mitte + vec2(-v.x, -v.y)).rgb) +
                     laLinear(lin(eingang, mitte + vec2(v.x, -v.y)).rgb) +
                     laLinear(lin(eingang, mitte + vec2(-v.x, v.y)).rgb) +
                     laLinear(lin(eingang, mitte + vec2(v.x, v.y)).rgb));
    float schwelle = max(w[0].x, mix(z[2].w, z[0].z, 0.45));
    imageStore(maske, p, vec4(c * smoothstep(schwelle, schwelle + 0.3, laLum(c)), 1.0));
}
