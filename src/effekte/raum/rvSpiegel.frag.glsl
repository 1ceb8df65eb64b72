// Mirror cabinet: n bent fairground mirrors side by side, in frames.
// rvP[0] = (n, wave strength, t, follower).
#include "rvKopf.glsl"

void main() {
    vec2 g = u.groesse;
    vec4 p0 = rvP[0];
    float n = p0.x;
    float t = p0.z;
    float A = p0.y * (1.0 + 0.8 * p0.w);
    float fx = n * uv.x;
    float k = min(floor(fx), n - 1.0);
    float lx = 2.0 * (fx - k) - 1.0;

    float h1 = hash21(vec2(k + 1.3, 3.7));
    float h2 = hash21(vec2(k + 2.9, 9.1));
    float h3 = hash21(vec2(k + 5.1, 1.3));

    float bieg = 0.55 * (2.0 * h1 - 1.0) + 0.28 * sin(t * (0.28 + 0.2 * h2) + RV_TAU * h3);
    float lxs = lx - 0.42 * bieg * lx * (1.0 - lx * lx);
    float sy = 1.0 + (0.3 * (2.0 * h2 - 1.0) + 0.08 * sin(0.4 * t + 6.0 * h1)) * cos(1.5707963 * lx);
    float y = (uv.y - 0.5) / sy + 0.5;
    float wx = 0.018 * A * sin(uv.y * (7.0 + 6.0 * h3) + t * (0.9 + 0.5 * h1) + 6.0 * h2);
    float wy = 0.012 * A * sin(lx * (4.0 + 4.0 * h2) - t * (0.6 + 0.3 * h3) + 6.0 * h1);

    vec2 quelle = vec2((k + (lxs + 1.0) / 2.0) / n + wx, y + wy);
    vec2 dx = dFdx(quelle);
    vec2 dy = dFdy(quelle);
    // At a mirror border the source jumps: one pixel instead of the jump.
    if (max(abs(dx.x), abs(dy.x)) >= 0.25 / n) {
        dx = vec2(1.0 / g.x, 0.0);
        dy = vec2(0.0, 1.0 / g.y);
    }
    vec3 c = textureGrad(rvMipSpiegel, quelle, dx, dy).rgb;

    // Glass: a cool tint, a wandering reflex band, darker sides.
    c = c * vec3(0.96, 0.985, 1.02) + 0.015;
    float band = 0.5 * lx + 0.8 * (uv.y - 0.5) - (3.0 * bruch(0.045 * t + h1) - 1.5);
    c += 0.10 * exp(-30.0 * band * band);
    c *= 1.0 - 0.18 * rvHoch6(lx);

    // Frame.
    float halbe = g.x / n / 2.0;
    float kantePx = (1.0 - abs(lx)) * halbe;
    float rb = max(2.0, 0.006 * g.y);
    float rahmen = 1.0 - saturate(kantePx - rb + 0.5);
    float glanz = saturate(1.0 - abs(kantePx - rb - 0.8) / 1.2) * (1.0 - rahmen);
    c = mix(c, vec3(0.07, 0.065, 0.06), rahmen) + 0.35 * glanz;
    farbe = vec4(saturate(c), 1.0);
}
