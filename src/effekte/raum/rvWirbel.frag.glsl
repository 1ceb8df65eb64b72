// Swirl and whirlpool: the picture turned around the centre, most near it,
// not at all beyond the radius R.
// rvP[0] = (angle, R, pull exponent, throat darkening).
#include "rvKopf.glsl"

void main() {
    vec2 g = u.groesse;
    vec4 p0 = rvP[0];
    vec2 q = rvMitte(gl_FragCoord.xy, g);
    float R = p0.y;
    float r = length(q);
    float x = saturate(1.0 - r / R);
    float fall = x * x * (3.0 - 2.0 * x);
    float winkel = p0.x * fall * fall;
    float expo = mix(1.0, p0.z, fall);
    float rs = R * pow(max(r / R, 1e-6), expo);
    vec2 quelle = rvDreh(q, winkel) * (r > 1e-6 ? rs / r : 1.0);
    vec3 c = rvHole(rvMipRand, quelle, dFdx(quelle), dFdy(quelle), g);
    c *= 1.0 - p0.w * (fall * fall) * (fall * fall);
    farbe = vec4(c, 1.0);
}
