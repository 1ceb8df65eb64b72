// Interference tape before the tracking shift at band pixel q: the
// played-back signal, then line events, dimmed even lines, dark band, grain
// and stripes. Values stay whole levels, so eight bits hold them exactly.
// The signal's three records follow the disturbance records, at d[kSignal].
#include "grKopf.glsl"
#include "grVhsKopf.glsl"
layout(binding = 0) uniform sampler2D ycc;
layout(binding = 1) uniform sampler2D chroma;
#include "grVhsSignalBei.glsl"
const int kSignal = 34;

vec3 grVhsBandBei(ivec2 q) {
    int w = int(d[0].x);
    int x = q.x;
    int art = int(d[2].x);
    bool linie = art > 0 && q.y >= int(d[2].y) && q.y < int(d[2].z);
    if (linie && art == 3) x = grMod(x - int(d[2].w), w);
    vec3 c = grVhsSignalBei(ivec2(x, q.y), kSignal);
    if (q.y % 2 == 0) c = roundEven(0.92 * c);
    if (q.y >= int(d[1].z) && q.y < int(d[1].w)) c = min(roundEven(0.85 * c), 255.0);
    if (linie && art == 1) c = vec3(255.0);
    if (linie && art == 2) c = vec3(0.0);
    uint s = uint(d[0].z);
    c = min(c + floor(grZufall3(uvec3(uint(q.x), uint(q.y), s)) * vec3(12.0, 8.0, 15.0)), 255.0);
    for (int i = 0; i < int(d[3].x); ++i) {
        vec4 st = d[5 + i];
        if (q.x >= int(st.x) && q.x < int(st.x) + int(st.y))
            c = min(c + floor(grZufall3(uvec3(uint(q.x), uint(q.y), s + uint(i) + 1u)) * st.z), 255.0);
    }
    return c;
}
