// Depth of field, pass 2: gathers the quarter-size picture over the lens
// aperture (the sample pattern at buffer 2, scaled by the texel's circle of
// confusion). A sample counts only where its own blur reaches this texel;
// towards the edge the mount clips the aperture (cat's eye).
#include "fo_gemeinsam.glsl"
#include "fo_schaerfentiefe.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D klein;
layout(binding = 1, rgba16f) uniform writeonly image2D unscharf;
layout(std430, binding = 2) readonly buffer FOMuster {
    vec4 muster[];
};

void main() {
    ivec2 q = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(q)) return;
    vec4 m = texelFetch(klein, q, 0);
    if (m.a < 0.3) {
        imageStore(unscharf, q, m);
        return;
    }
    vec2 groesse = vec2(textureSize(klein, 0));
    vec2 st = (vec2(q) + 0.5) / groesse;
    vec2 kv = (st - 0.5) * vec2(u.groesse.x / u.groesse.y, 1.0) * p[3].y;
    vec3 summe = 0.25 * m.rgb;
    float gewicht = 0.25;
    int n = min(int(p[3].x), muster.length());
    for (int i = 0; i < n; ++i) {
        vec4 o = muster[i];
        if (length(o.xy + kv) > 1.0) continue;
        vec4 c = lin(klein, st + o.xy * m.a / groesse);
        float reicht = clamp(c.a - o.w * m.a + 1.0, 0.0, 1.0);
        float w = o.z * (1.0 + p[3].z * o.w * o.w) * reicht;
        summe += c.rgb * w;
        gewicht += w;
    }
    imageStore(unscharf, q, vec4(summe / gewicht, m.a));
}
