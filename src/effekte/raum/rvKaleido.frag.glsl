// Kaleidoscope: n mirrored segments around the centre.
// rvP[0] = (n, turn, scale, 0), rvP[1] = (drift x, drift y, 0, 0).
#include "rvKopf.glsl"

void main() {
    vec2 g = u.groesse;
    vec4 p0 = rvP[0];
    vec4 p1 = rvP[1];
    vec2 q = rvMitte(gl_FragCoord.xy, g);
    float seg = RV_TAU / p0.x;
    float r = length(q);
    float a = atan2S(q.y, q.x);
    float f = a - seg * floor(a / seg);
    f = min(f, seg - f);
    vec2 quelle = rvDreh(r * vec2(cos(f), sin(f)), p0.y) * p0.z + p1.xy;
    // The fold is a piecewise isometry: the unfolded map has the same gradients.
    vec2 dqx = rvDreh(vec2(1.0 / g.y, 0.0), p0.y) * p0.z;
    vec2 dqy = rvDreh(vec2(0.0, 1.0 / g.y), p0.y) * p0.z;
    farbe = vec4(rvHole(rvMipSpiegel, quelle, dqx, dqy, g), 1.0);
}
