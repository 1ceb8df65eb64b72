// The glow blurred down and added over the dimmed picture.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
layout(binding = 1) uniform sampler2D weich;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    int h = textureSize(quelle, 0).y;
    vec3 s = vec3(0.0);
    float g = 0.0;
    for (int i = -10; i <= 10; ++i) {
        float k = grGw(i, 3.5);
        s += texelFetch(weich, ivec2(p.x, grSpiegel(p.y + i, h)), 0).rgb * 255.0 * k;
        g += k;
    }
    vec3 b = rundeWeg(s / g);
    farbe = grAus(rundeWeg(0.7 * grLies(quelle, p) + 0.5 * b));
}
