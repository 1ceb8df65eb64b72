// The X-ray level: bright bone, a little light through thin flesh.
#include "gs_gemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D K;
layout(binding = 1) uniform sampler2D Kb;
layout(binding = 2, rgba16f) uniform writeonly image2D pegel;
layout(std430, binding = 1) readonly buffer Halb { GDaten dh; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    float fleisch = texelFetch(K, g, 0).g, knochen = texelFetch(Kb, g, 0).r;
    imageStore(pegel, g, vec4(clamp(0.04 + 0.12 * (1.0 - fleisch) + 0.95 * knochen, 0.0, 1.0)));
}
