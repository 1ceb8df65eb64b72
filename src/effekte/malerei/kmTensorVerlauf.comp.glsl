// The vertical half of the tensor's Gaussian, then the time average: a
// still picture converges with 30 % of the new tensor per frame, a moving
// one follows at once; with extra.y below 0.5 the new tensor stands alone.
#include "kmKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D von;
layout(binding = 1, rgba16f) uniform image2D tensor;

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    vec4 n = kmGaussLinie(von, g, ivec2(0, 1), u.extra.x);
    if (u.extra.y >= 0.5) {
        vec4 a = imageLoad(tensor, g);
        vec3 d = abs(n.xyz - a.xyz) / (n.x + n.z + a.x + a.z + 0.006);
        float k = mix(0.3, 1.0, saturate(1.2 * length(d)));
        n = mix(a, n, k);
    }
    imageStore(tensor, g, n);
}
