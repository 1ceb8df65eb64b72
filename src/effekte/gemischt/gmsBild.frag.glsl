// Sand-Zerfall: the picture darkened where grains were taken, the flying
// grains over it, and the coloured dune at the bottom, brightest at its surface.
#include "gmKopf.glsl"
#include "gmsTeile.glsl"
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1) uniform sampler2D gefressen;
layout(binding = 2) uniform sampler2D sand;
// Per pixel the holes of its row's neighbours at -2, -1, +1, +2.
layout(binding = 3) uniform sampler2D nachbarn;
layout(std430, binding = 1) readonly buffer Duene { float duene[]; };
layout(std430, binding = 2) readonly buffer DueneFarbe { vec4 dueneFarbe[]; };

void main() {
    ivec2 p = ivec2(floor(gl_FragCoord.xy));
    ivec2 n = textureSize(eingang, 0);
    const float binom[5] = float[5](1.0, 4.0, 6.0, 4.0, 1.0);
    float loch = 0.0;
    for (int j = 0; j < 5; ++j) {
        ivec2 q = ivec2(p.x, gmsSpiegelNah(p.y + j - 2, n.y));
        vec4 z = texelFetch(nachbarn, q, 0);
        float zeile[5] = float[5](z.x, z.y, texelFetch(gefressen, q, 0).r, z.z, z.w);
        for (int i = 0; i < 5; ++i) loch += binom[i] * binom[j] * zeile[i];
    }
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
