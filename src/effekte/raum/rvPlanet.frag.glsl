// Little planet: a stereographic projection from the nadir; the bottom row
// of the picture becomes the centre, the middle row the circle of radius
// p0.x, the top row the far corners ("Tunnel": the other way round).
// rvP[0] = (radius, turn in revolutions, tunnel, direct seam).
#include "rvKopf.glsl"

void main() {
    vec2 g = u.groesse;
    vec4 p0 = rvP[0];
    vec2 q = rvMitte(gl_FragCoord.xy, g);
    float r = length(q);
    float th = 2.0 * atan(r / p0.x);
    float v = p0.z > 0.5 ? th / RV_PI : 1.0 - th / RV_PI;
    // Longitude: 0 up, clockwise.
    float lam = atan2S(q.x, -q.y);
    float dlx = rvWinkel(dFdx(lam));
    float dly = rvWinkel(dFdy(lam));
    float dvx = dFdx(v);
    float dvy = dFdy(v);
    float uu;
    float k;
    if (p0.w > 0.5) {
        uu = bruch(lam / RV_TAU + 0.5 + p0.y);
        k = 1.0 / RV_TAU;
    } else {
        float s = bruch(lam / RV_TAU + 0.25 + p0.y);
        uu = 1.0 - abs(2.0 * s - 1.0);
        k = s < 0.5 ? 2.0 / RV_TAU : -2.0 / RV_TAU;
    }
    farbe = vec4(textureGrad(rvMipRand, vec2(uu, v), vec2(dlx * k, dvx), vec2(dly * k, dvy)).rgb, 1.0);
}
