// One pass of the edge-preserving filter: a 5 x 5 window weighted by
// distance and by colour difference to the centre (sigma in extra.x).
#include "kmKopf.glsl"
layout(binding = 0) uniform sampler2D von;

void main() {
    ivec2 g = ivec2(gl_FragCoord.xy);
    ivec2 rand = textureSize(von, 0) - 1;
    vec4 m = texelFetch(von, clamp(g, ivec2(0), rand), 0);
    float nenner = 2.0 * u.extra.x * u.extra.x;
    vec4 summe = vec4(0.0);
    float gewichte = 0.0;
    for (int j = -2; j <= 2; ++j)
        for (int i = -2; i <= 2; ++i) {
            vec4 c = texelFetch(von, clamp(g + ivec2(i, j), ivec2(0), rand), 0);
            vec3 d = c.rgb - m.rgb;
            float w = exp(-0.18 * float(i * i + j * j) - dot(d, d) / nenner);
            summe += w * c;
            gewichte += w;
        }
    farbe = summe / gewichte;
}
