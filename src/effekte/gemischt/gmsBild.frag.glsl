// Sand-Zerfall: the picture darkened where grains were taken, the flying
// grains over it, and the coloured dune at the bottom, brightest at its surface.
#include "gmKopf.glsl"
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1) uniform sampler2D gefressen;
layout(binding = 2) uniform sampler2D sand;
layout(std430, binding = 1) readonly buffer Duene { float duene[]; };
layout(std430, binding = 2) readonly buffer DueneFarbe { vec4 dueneFarbe[]; };

void main() {
    ivec2 p = ivec2(floor(gl_FragCoord.xy));
    ivec2 n = textureSize(eingang, 0);
    const float binom[5] = float[5](1.0, 4.0, 6.0, 4.0, 1.0);
    // The reflected rows and columns once each, not once per tap.
    int sx[5];
    int sy[5];
    for (int i = 0; i < 5; ++i) {
        sx[i] = gmSpiegel101(p.x + i - 2, n.x);
        sy[i] = gmSpiegel101(p.y + i - 2, n.y);
    }
    float loch = 0.0;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) loch += binom[i] * binom[j] * texelFetch(gefressen, ivec2(sx[i], sy[j]), 0).r;
    loch /= 256.0;
    float f = clamp(1.0 - 1.6 * loch, 0.05, 1.0);
    vec3 c = floor(clamp(rundeWeg(255.0 * texelFetch(eingang, p, 0).rgb) * f, 0.0, 255.0));
    vec4 korn = texelFetch(sand, p, 0);
    c = korn.a > 0.5 ? rundeWeg(255.0 * korn.rgb) : c;
    float oben = trunc(float(n.y) - duene[p.x]);
    if (float(p.y) >= oben) {
        float schatten = clamp(0.6 + 0.4 * (float(p.y) - oben) / 40.0, 0.6, 1.0);
        c = floor(dueneFarbe[p.x].rgb * (1.3 - 0.5 * schatten));
    }
    farbe = vec4(c / 255.0, 1.0);
}
