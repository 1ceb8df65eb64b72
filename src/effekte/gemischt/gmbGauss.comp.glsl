// Bio-Wucherung: one direction (extra.zw) of a separable Gaussian with sigma
// 1.5 (11 taps, BORDER_REFLECT_101) on 0..255 values; rounded when extra.y > 0.5.
#include "gmKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D quelle;
layout(binding = 1, rgba32f) uniform writeonly image2D ziel;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    ivec2 n = textureSize(quelle, 0);
    ivec2 richtung = ivec2(u.extra.zw);
    vec3 summe = vec3(0.0);
    float gewichte = 0.0;
    for (int i = -5; i <= 5; ++i) {
        float w = exp(-float(i * i) / 4.5);
        ivec2 q = p + i * richtung;
        q = ivec2(gmSpiegel101(q.x, n.x), gmSpiegel101(q.y, n.y));
        summe += w * texelFetch(quelle, q, 0).rgb;
        gewichte += w;
    }
    vec3 mittel = summe / gewichte;
    imageStore(ziel, p, vec4(u.extra.y > 0.5 ? rundeWeg(mittel) : mittel, 0.0));
}
