// Fisheye: the input, taken as a pinhole picture of focal length fs, seen
// through one of four fisheye projections of focal length fo.
// rvP[0] = (projection, fo, fs, circle), rvP[1] = (circle radius, vignette, edge angle, 0).
#include "rvKopf.glsl"

void main() {
    vec2 g = u.groesse;
    vec4 p0 = rvP[0];
    vec4 p1 = rvP[1];
    vec2 q = rvMitte(gl_FragCoord.xy, g);
    int art = int(p0.x + 0.5);
    float fo = p0.y;
    float fs = p0.z;
    float r = length(q);
    float th = art == 0 ? r / fo
             : art == 1 ? 2.0 * atan(r / (2.0 * fo))
             : art == 2 ? 2.0 * asin(min(r / (2.0 * fo), 1.0))
                        : asin(min(r / fo, 1.0));
    th = min(th, 1.5533);  // below 89 degrees
    vec2 quelle = r > 1e-6 ? q * fs * tan(th) / r : q * fs / fo;
    vec3 c = rvHole(rvMipRand, quelle, dFdx(quelle), dFdy(quelle), g);

    // Black outside the input, smoothed over one pixel.
    vec2 uvq = rvUV(quelle, g);
    vec2 dux = dFdx(uvq);
    vec2 duy = dFdy(uvq);
    vec2 fw = max(vec2(length(vec2(dux.x, duy.x)), length(vec2(dux.y, duy.y))), vec2(1e-7));
    vec2 m = min(uvq, 1.0 - uvq) / fw;
    float deckung = saturate(min(m.x, m.y) + 0.5);
    if (p0.w > 0.5) deckung *= saturate((p1.x - r) * g.y + 0.5);

    float rand = th / max(p1.z, 1e-3);
    c *= 1.0 - p1.y * rand * rand;
    farbe = vec4(c * deckung, 1.0);
}
