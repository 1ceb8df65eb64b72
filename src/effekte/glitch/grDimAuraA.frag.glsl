// The glow blurred across.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
layout(binding = 0) uniform sampler2D ueber;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    int w = textureSize(ueber, 0).x;
    vec3 s = vec3(0.0);
    float g = 0.0;
    for (int i = -10; i <= 10; ++i) {
        float k = grGw(i, 3.5);
        s += grLies(ueber, ivec2(grSpiegel(p.x + i, w), p.y)) * k;
        g += k;
    }
    farbe = vec4(s / g / 255.0, 1.0);
}
