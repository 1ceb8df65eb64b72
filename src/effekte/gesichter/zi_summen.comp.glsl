// Colour sums of the present face ("klein") and of the earlier face warped
// onto it ("alt") inside the inner face mask, for the brightness match:
// counters 0-2 present, 3-5 earlier, 6 pixels. Each group adds its partial
// sums once per counter.
#include "gs_gemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D klein;
layout(binding = 1) uniform sampler2D alt;
layout(std430, binding = 1) readonly buffer Daten { GDaten d; };
layout(std430, binding = 2) buffer Zaehler { uint z[]; };

shared uint teil[7];

void main() {
    uint i = gl_LocalInvocationIndex;
    if (i < 7u) teil[i] = 0u;
    barrier();
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (imGitter(g) && gs_maske(vec2(g), d, 0.9, 0.14) > 0.5) {
        ivec2 q = g + ivec2(d.box.xy);
        uvec3 k = uvec3(roundEven(255.0 * texelFetch(klein, q, 0).rgb));
        uvec3 a = uvec3(roundEven(255.0 * texelFetch(alt, q, 0).rgb));
        atomicAdd(teil[0], k.r);
        atomicAdd(teil[1], k.g);
        atomicAdd(teil[2], k.b);
        atomicAdd(teil[3], a.r);
        atomicAdd(teil[4], a.g);
        atomicAdd(teil[5], a.b);
        atomicAdd(teil[6], 1u);
    }
    barrier();
    if (i < 7u && teil[i] != 0u) atomicAdd(z[i], teil[i]);
}
