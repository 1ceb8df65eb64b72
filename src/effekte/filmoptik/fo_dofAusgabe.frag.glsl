// Depth of field, pass 3: sharp where the circle of confusion is small, an
// 8-tap ring for small circles, the gathered quarter-size blur for large
// ones; then saturation and an S-curve. Textures: 0 the picture, 1 the blur.
#include "fo_gemeinsam.glsl"
#include "fo_schaerfentiefe.glsl"
layout(binding = 0) uniform sampler2D bild;
layout(binding = 1) uniform sampler2D unscharf;

void main() {
    vec2 px = 1.0 / u.groesse;
    float coc = fo_coc(uv);
    vec3 l = fo_bild(bild, uv);
    if (coc > 0.4) {
        float r = 0.75 * min(coc, 4.0);
        // The ring lies within four pixels: its mean is decoded once.
        vec3 ring = vec3(0.0);
        for (int k = 0; k < 8; ++k) {
            float w = float(k) * 0.78539816 + 0.39269908;
            ring += lin(bild, uv + r * vec2(cos(w), sin(w)) * px).rgb;
        }
        l = mix(l, (l + 8.0 * fo_lin(ring / 8.0)) / 9.0, smoothstep(0.4, 2.0, coc));
        if (coc > 2.5) {
            vec3 b = fo_schulter(fo_weich(unscharf, uv, px, 1.5).rgb, 0.8);
            l = mix(l, b, smoothstep(2.5, 6.0, coc));
        }
    }
    l = fo_saett(l, p[2].x);
    vec3 d = fo_srgb(l);
    d = mix(d, d * d * (3.0 - 2.0 * d), p[2].y);
    farbe = vec4(d, 1.0);
}
