// <px>_live: the live picture, with the hint (premultiplied) laid over it
// when u.extra.x > 0.5.
#include "vw_kopf.glsl"

layout(binding = 0) uniform sampler2D live;
layout(binding = 1) uniform sampler2D ueber;

void main() {
    vec3 c = vwUV(live, vwLin, uv).rgb;
    if (u.extra.x > 0.5) {
        vec4 o = vwUV(ueber, vwLin, uv);
        c = c * (1.0 - o.a) + o.rgb;
    }
    farbe = vec4(c, 1.0);
}
