// The 8-bit Lab lightness of "A" (divided by 255) into "L".
#include "gs_gemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D A;
layout(binding = 1, rgba16f) uniform writeonly image2D L;
layout(std430, binding = 1) readonly buffer Daten { GDaten d; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    ivec2 q = g + ivec2(d.box.xy);
    float l = gs_lab(roundEven(255.0 * texelFetch(A, q, 0).rgb)).x / 255.0;
    imageStore(L, q, vec4(l));
}
