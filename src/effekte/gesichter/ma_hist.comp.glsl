// Lightness histograms inside the inner mask: the target face ("A") in bins
// 0-255, the camera face ("klein") in 256-511, the pixel count in 512.
#include "gs_gemeinsam.glsl"
#include "ma_gemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D A;
layout(binding = 1) uniform sampler2D klein;
layout(std430, binding = 1) readonly buffer Daten { GDaten d; };
layout(std430, binding = 2) buffer Histogramm { uint hist[]; };

shared uint teil[513];

void main() {
    uint li = gl_LocalInvocationIndex;
    for (uint i = li; i < 513u; i += 256u) teil[i] = 0u;
    barrier();
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (imGitter(g) && ma_innen(vec2(g), d) > 0.5) {
        ivec2 q = g + ivec2(d.box.xy);
        int la = int(gs_lab(roundEven(255.0 * texelFetch(A, q, 0).rgb)).x);
        int lk = int(gs_lab(roundEven(255.0 * texelFetch(klein, q, 0).rgb)).x);
        atomicAdd(teil[la], 1u);
        atomicAdd(teil[256 + lk], 1u);
        atomicAdd(teil[512], 1u);
    }
    barrier();
    for (uint i = li; i < 513u; i += 256u)
        if (teil[i] != 0u) atomicAdd(hist[i], teil[i]);
}
