// Dark areas lose their colour.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
layout(binding = 1) uniform sampler2D dunkel;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    int h = textureSize(quelle, 0).y;
    float s = 0.0, g = 0.0;
    for (int i = -10; i <= 10; ++i) {
        float k = grGw(i, 3.5);
        s += texelFetch(dunkel, ivec2(p.x, grSpiegel(p.y + i, h)), 0).r * k;
        g += k;
    }
    vec3 hsv = grHsv(grLies(quelle, p));
    hsv.y = floor(hsv.y * (1.0 - 0.8 * s / g));
    farbe = grAus(grRgb(hsv));
}
