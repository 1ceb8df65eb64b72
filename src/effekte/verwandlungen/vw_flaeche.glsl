// <px>_flaeche: area average like OpenCV's INTER_AREA resize, over the
// output's size (the pass's grid). Texture 0 is read, texture 1 written.
#include "vw_kopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D ein;
#ifdef VW_FLAECHE_AS
// The input (alpha, puddle alpha, 0, 0) read from where it is made: the red
// of A (texture 0) and the blue of M (texture 1).
layout(binding = 1) uniform sampler2D einM;
layout(binding = 2) writeonly uniform image2D aus;
vec4 vwFlaecheTap(ivec2 q) { return vec4(texelFetch(ein, q, 0).r, texelFetch(einM, q, 0).b, 0.0, 0.0); }
#else
layout(binding = 1) writeonly uniform image2D aus;
vec4 vwFlaecheTap(ivec2 q) { return texelFetch(ein, q, 0); }
#endif

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    ivec2 n = textureSize(ein, 0);
    vec2 s = vec2(n) / vec2(effektGitter);
    vec2 a = vec2(p) * s;
    vec2 e = a + s;
    int xBis = min(int(ceil(e.x - 0.0001)), n.x);
    int yBis = min(int(ceil(e.y - 0.0001)), n.y);
    vec4 summe = vec4(0.0);
    float gewicht = 0.0;
    for (int y = int(floor(a.y)); y < yBis; ++y) {
        float wy = min(e.y, float(y + 1)) - max(a.y, float(y));
        if (wy <= 0.0) continue;
        for (int x = int(floor(a.x)); x < xBis; ++x) {
            float wx = min(e.x, float(x + 1)) - max(a.x, float(x));
            if (wx <= 0.0) continue;
            summe += vwFlaecheTap(ivec2(x, y)) * (wx * wy);
            gewicht += wx * wy;
        }
    }
    imageStore(aus, p, summe / max(gewicht, 0.000001));
}
