// The line styles' common inputs: the two blur levels "a" and "b" (luma in
// alpha), the smoothed tensor and the noise tile, each read at uv.
#include "kmKopf.glsl"
layout(binding = 0) uniform sampler2D feinA;
layout(binding = 1) uniform sampler2D grobB;
layout(binding = 2) uniform sampler2D tensor;
layout(binding = 3) uniform sampler2D kachel;

struct KmStrich {
    vec2 p;   // target pixel position
    vec4 a;   // finer blur level
    vec4 b;   // coarser blur level
    vec2 t;   // stroke direction (the tensor's tangent)
    vec2 nt;  // across the strokes
};

KmStrich kmStrichLesen() {
    KmStrich s;
    s.p = uv * u.groesse;
    s.a = lin(feinA, uv);
    s.b = lin(grobB, uv);
    s.t = kmTangente(lin(tensor, uv));
    s.nt = vec2(-s.t.y, s.t.x);
    return s;
}
