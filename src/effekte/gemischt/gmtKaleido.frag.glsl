// Kaleidoskop-Tunnel, the kaleidoscope: the angle folded into extra.y
// mirrored segments, turning and breathing with the counter extra.x.
#include "gmKopf.glsl"
layout(binding = 0) uniform sampler2D eingang;

void main() {
    vec2 p = floor(gl_FragCoord.xy);
    vec2 m = u.groesse / 2.0;
    vec2 d = p - m;
    float radius = length(d);
    float winkel = atan2S(d.y, d.x);
    float seg = 6.2831853 / u.extra.y;
    float gefaltet = abs(gmMod(winkel + 0.01 * u.extra.x, seg) - seg / 2.0);
    float zoom = 0.8 + 0.2 * sin(0.013 * u.extra.x);
    float r = radius * zoom;
    float a = gefaltet + 0.004 * u.extra.x;
    farbe = gmRemap(eingang, m + r * vec2(cos(a), sin(a)));
}
