// Endless spiral: the Droste transformation in log-polar space; the picture
// repeats inside itself, scaled by s per turn, along one or more spiral arms.
// rvP[0] = (ln s, arms, zoom in cycles, turn), rvP[1] = (frame lines, 0, 0, 0).
#include "rvKopf.glsl"

void main() {
    vec2 g = u.groesse;
    vec4 p0 = rvP[0];
    vec4 p1 = rvP[1];
    vec2 q = rvDreh(rvMitte(gl_FragCoord.xy, g), p0.w);
    float L = p0.x;
    float f = p0.y * L / RV_TAU;
    vec2 alpha = vec2(1.0, -f);
    vec2 w = rvKMul(alpha, vec2(log(max(length(q), 1e-12)), atan2S(q.y, q.x)));
    w.x += p0.z * L;

    // Fold the rectangle's radius back into one ring [1/s, 1].
    vec2 dir = vec2(cos(w.y), sin(w.y));
    float hb = 0.5 * g.x / g.y;
    float lrho = w.x + log(max(max(abs(dir.x) / hb, 2.0 * abs(dir.y)), 1e-6));
    float stufe = lrho / L;
    float n = ceil(stufe);
    vec2 z = exp(w.x - n * L) * dir;

    vec2 jac = rvKMul(alpha, rvKDiv(z, q));
    vec2 dqx = rvDreh(vec2(1.0 / g.y, 0.0), p0.w);
    vec2 dqy = rvDreh(vec2(0.0, 1.0 / g.y), p0.w);
    vec3 c = rvHole(rvMipRand, z, rvKMul(jac, dqx), rvKMul(jac, dqy), g);

    // The jump of `stufe` by whole arms at the seam of atan2 is no edge.
    vec2 ds = vec2(dFdx(stufe), dFdy(stufe));
    ds -= rundeWeg(ds);
    if (p1.x > 0.5) {
        float e = stufe - rundeWeg(stufe);
        float px = max(length(ds), 1e-5);
        float abstand = abs(e) / px;
        // Lines fade where frames lie closer than four pixels.
        float dichte = saturate(1.0 - 4.0 * px);
        float linie = saturate(1.6 - abstand) * dichte;
        float schatten = saturate(1.0 - abs(e + 2.5 * px) / (2.0 * px)) * dichte * (e <= 0.0 ? 1.0 : 0.0);
        c = mix(c, vec3(0.95, 0.93, 0.88), 0.8 * linie);
        c *= 1.0 - 0.35 * schatten;
    }
    farbe = vec4(c, 1.0);
}
