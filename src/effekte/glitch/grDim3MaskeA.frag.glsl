// The void's mask: the union of its circles, smoothed across.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
float vereinigung(ivec2 p, int n) {
    float m = 0.0;
    for (int i = 0; i < n; ++i) {
        vec4 k = d[1 + i];
        vec2 v = vec2(p) - k.xy;
        if (dot(v, v) <= k.z * k.z) m = 1.0;
    }
    return m;
}
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    int w = textureSize(quelle, 0).x;
    int n = int(d[0].y);
    float sigma = d[0].z;
    float s = 0.0, g = 0.0;
    for (int i = -10; i <= 10; ++i) {
        float k = exp(-float(i * i) / (2.0 * sigma * sigma));
        s += vereinigung(ivec2(grSpiegel(p.x + i, w), p.y), n) * k;
        g += k;
    }
    farbe = vec4(s / g, 0.0, 0.0, 1.0);
}
