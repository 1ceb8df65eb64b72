// Code-Regen: the mean fixed-point grey of each glyph cell's source
// rectangle, weighted by overlap as INTER_AREA weighs it; rounded, 0..1.
#include "gmKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1, r32f) uniform writeonly image2D helligkeit;

void main() {
    ivec2 o = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(o)) return;
    ivec2 n = textureSize(eingang, 0);
    vec2 f = vec2(n) / vec2(imageSize(helligkeit));
    vec2 a0 = vec2(o) * f;
    vec2 a1 = a0 + f;
    float summe = 0.0;
    for (int y = int(floor(a0.y)); float(y) < a1.y - 0.0001; ++y) {
        float wy = min(a1.y, float(y + 1)) - max(a0.y, float(y));
        for (int x = int(floor(a0.x)); float(x) < a1.x - 0.0001; ++x) {
            float wx = min(a1.x, float(x + 1)) - max(a0.x, float(x));
            summe += float(gmGrau8(texelFetch(eingang, min(ivec2(x, y), n - 1), 0).rgb)) * (wx * wy);
        }
    }
    imageStore(helligkeit, o, vec4(rundeWeg(summe / (f.x * f.y)) / 255.0));
}
