// Grey histogram of the crop of "klein" (256 bins), gathered per group first.
#include "gs_gemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D klein;
layout(std430, binding = 1) readonly buffer Daten { GDaten d; };
layout(std430, binding = 2) buffer Histogramm { uint hist[]; };

shared uint teil[256];

void main() {
    uint i = gl_LocalInvocationIndex;
    teil[i] = 0u;
    barrier();
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (imGitter(g)) {
        vec3 c = roundEven(255.0 * texelFetch(klein, g + ivec2(d.box.xy), 0).rgb);
        atomicAdd(teil[gs_grau8(c)], 1u);
    }
    barrier();
    if (teil[i] != 0u) atomicAdd(hist[i], teil[i]);
}
