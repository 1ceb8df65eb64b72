// <px>_ausgabe: the transformation's result (0..255) scaled to the output,
// with the optional overlay (premultiplied) when u.extra.x > 0.5.
#include "vw_kopf.glsl"

layout(binding = 0) uniform sampler2D ergebnis;
layout(binding = 1) uniform sampler2D ueber;

void main() {
    vec3 c = vwUV(ergebnis, vwLin, uv).rgb / 255.0;
    if (u.extra.x > 0.5) {
        vec4 o = vwUV(ueber, vwLin, uv);
        c = c * (1.0 - o.a) + o.rgb;
    }
    farbe = vec4(saturate(c), 1.0);
}
