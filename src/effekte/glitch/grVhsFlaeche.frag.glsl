// Interference tape: the input reduced to the band by area average, each
// input pixel taken as YCrCb first.
#include "grKopf.glsl"
#include "grVhsKopf.glsl"
layout(binding = 0) uniform sampler2D eingang;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 n = textureSize(eingang, 0);
    vec2 s = vec2(n) / d[0].xy;
    vec2 a = vec2(p) * s, e = a + s;
    ivec2 i0 = max(ivec2(floor(a)), ivec2(0)), i1 = min(ivec2(ceil(e)), n);
    vec3 summe = vec3(0.0);
    for (int y = i0.y; y < i1.y; ++y) {
        float wy = min(e.y, float(y + 1)) - max(a.y, float(y));
        for (int x = i0.x; x < i1.x; ++x) {
            float wx = min(e.x, float(x + 1)) - max(a.x, float(x));
            summe += vec3(grVhsYcc(ivec3(grLies(eingang, ivec2(x, y))))) * (wx * wy);
        }
    }
    farbe = grAus(summe / (s.x * s.y));
}
