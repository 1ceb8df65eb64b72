// The reality break's crack: bright lines over the picture.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec3 c = grLies(quelle, p);
    grFormen(p, 1, int(d[0].x), int(d[0].y), c);
    farbe = grAus(c);
}
