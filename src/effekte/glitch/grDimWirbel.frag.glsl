// The picture turned around the crack's points.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec2 pf = vec2(p);
    vec2 m = pf;
    int n = int(d[0].x);
    for (int i = 0; i < n; ++i) {
        vec4 k = d[1 + i];
        vec2 l = pf - k.xy;
        float r = k.z;
        if (abs(l.x) > r || abs(l.y) > r) continue;
        float lang = length(l);
        if (lang < r) {
            float f = (1.0 - lang / r) * k.w;
            float a = atan2S(l.y, l.x) + 1.57079633;
            m += f * vec2(cos(a), sin(a));
        }
    }
    farbe = grAus(rundeWeg(grBilinearRefl(quelle, m)));
}
