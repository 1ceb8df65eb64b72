// Droste-Spirale: the ring between a sixth and a half of the short side,
// repeated along a logarithmic spiral (a rotation of the log-polar plane),
// zooming by a factor of 3 every 83.3 frames. extra.x: the frame counter.
#include "gmKopf.glsl"
layout(binding = 0) uniform sampler2D eingang;

void main() {
    vec2 p = floor(gl_FragCoord.xy);
    float w = u.groesse.x;
    float h = u.groesse.y;
    vec2 m = vec2(w / 2.0, h / 2.0);
    vec2 d = p - m;
    float r0 = length(d);
    float th = atan2S(d.y, d.x);
    bool mitte = r0 < 0.001;
    r0 = mitte ? 0.001 : r0;
    th = mitte ? 0.0 : th;
    const float L = log(3.0);
    float innen = log(0.5 * min(w, h) / 3.0);
    float k = L / 6.2831853;
    float lr = log(r0);
    float re = lr + k * th;
    float im = th - k * lr;
    float t = u.extra.x;
    float radial = gmMod(re - 0.012 * L * t - innen, L) + innen;
    float winkel = im + 0.01 * t;
    float r = exp(radial);
    farbe = gmRemap(eingang, m + r * vec2(cos(winkel), sin(winkel)));
}
