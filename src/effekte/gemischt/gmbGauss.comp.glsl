// Bio-Wucherung: one direction (extra.zw) of a separable Gaussian with sigma
// 1.5 (11 taps, BORDER_REFLECT_101) on 0..255 values; rounded when extra.y > 0.5.
#include "gmKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D quelle;
layout(binding = 1, rgba32f) uniform writeonly image2D ziel;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    vec3 mittel = gmGauss(quelle, p, ivec2(u.extra.zw), 5, 4.5).rgb;
    imageStore(ziel, p, vec4(u.extra.y > 0.5 ? rundeWeg(mittel) : mittel, 0.0));
}
