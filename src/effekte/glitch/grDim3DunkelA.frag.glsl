// Where the picture is dark (grey below 30), smoothed across.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    int w = textureSize(quelle, 0).x;
    float s = 0.0, g = 0.0;
    for (int i = -10; i <= 10; ++i) {
        float k = grGw(i, 3.5);
        s += (grGrau(grLies(quelle, ivec2(grSpiegel(p.x + i, w), p.y))) < 30.0 ? 1.0 : 0.0) * k;
        g += k;
    }
    farbe = vec4(s / g, 0.0, 0.0, 1.0);
}
