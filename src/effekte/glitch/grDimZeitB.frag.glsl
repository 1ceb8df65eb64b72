// The earlier frame mixed in through the mask, smoothed down the columns.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
layout(binding = 1) uniform sampler2D frueher;
layout(binding = 2) uniform sampler2D maske;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    int h = textureSize(quelle, 0).y;
    float s = 0.0, w = 0.0;
    for (int i = -7; i <= 7; ++i) {
        float k = grGw(i, 2.6);
        s += texelFetch(maske, ivec2(p.x, grSpiegel(p.y + i, h)), 0).r * k;
        w += k;
    }
    float m = s / w;
    farbe = grAus(floor(grLies(frueher, p) * m + grLies(quelle, p) * (1.0 - m)));
}
