// Contour laboratory: the chamfer distance to the cell's seed, 10000 without one.
#include "gmkMass.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D saat;
layout(binding = 1, r32f) uniform writeonly image2D abstand;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    vec2 s = texelFetch(saat, p, 0).xy;
    imageStore(abstand, p, vec4(s.x < 0.0 ? 10000.0 : gmkMass(vec2(p), s)));
}
