// The void's mask: the union of its circles (binding 1, 0 or 1), smoothed across.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
layout(binding = 1) uniform sampler2D vereinigung;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    int w = textureSize(quelle, 0).x;
    float sigma = d[0].z;
    float s = 0.0, g = 0.0;
    for (int i = -10; i <= 10; ++i) {
        float k = exp(-float(i * i) / (2.0 * sigma * sigma));
        s += texelFetch(vereinigung, ivec2(grSpiegel(p.x + i, w), p.y), 0).r * k;
        g += k;
    }
    farbe = vec4(s / g, 0.0, 0.0, 1.0);
}
