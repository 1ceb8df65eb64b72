// Time-travel tunnel: the picture on the walls of a tunnel flying inwards.
// rvP[0] = (form, depth scale, travel, twist), rvP[1] = (light, follower, t, fan).
#include "rvKopf.glsl"

void main() {
    vec2 g = u.groesse;
    vec4 p0 = rvP[0];
    vec4 p1 = rvP[1];
    vec2 q = rvMitte(gl_FragCoord.xy, g);
    int form = int(p0.x + 0.5);
    float d = form == 1 ? max(abs(q.x), abs(q.y))
            : form == 2 ? max(abs(q.y), 0.8660254 * abs(q.x) + 0.5 * abs(q.y))
                        : length(q);
    d = max(d, 1e-4);
    float tiefe = p0.y / d;
    float a = atan2S(q.y, q.x);
    float drall = p0.w;

    // Wall coordinates; the mirrored sampler hides the seam at a = pi.
    float w = a / RV_PI + drall * tiefe;
    float v = (tiefe + p0.z) / 2.0;
    float dtx = dFdx(tiefe);
    float dty = dFdy(tiefe);
    vec2 dx = vec2(rvWinkel(dFdx(a)) / RV_PI + drall * dtx, 0.5 * dtx);
    vec2 dy = vec2(rvWinkel(dFdy(a)) / RV_PI + drall * dty, 0.5 * dty);

    float gb = p1.y;
    float t = p1.z;
    float faecher = p1.w;
    vec3 c;
    if (faecher > 0.0) {
        float k = faecher * (1.0 + gb);
        c.r = textureGrad(rvMipSpiegel, vec2(w, v + k * tiefe), dx, dy).r;
        c.g = textureGrad(rvMipSpiegel, vec2(w, v), dx, dy).g;
        c.b = textureGrad(rvMipSpiegel, vec2(w, v - k * tiefe), dx, dy).b;
    } else {
        c = textureGrad(rvMipSpiegel, vec2(w, v), dx, dy).rgb;
    }

    int licht = int(p1.x + 0.5);
    if (licht == 0) {
        vec2 ring = vec2(cos(a), sin(a));
        float streif = rauschen(9.0 * ring + 31.0) * rauschen(23.0 * ring + 7.0);
        float puls = 0.5 + 0.5 * sin(2.2 * tiefe - 6.0 * t + 12.0 * streif);
        vec3 fa = 0.55 + 0.45 * cos(RV_TAU * (vec3(0.0, 0.33, 0.67) + 0.05 * t + 0.02 * tiefe));
        c += 1.6 * fa * (streif * streif * streif) * puls * saturate(0.4 * tiefe);
        float nebel = exp(-0.32 * max(tiefe - 0.6, 0.0));
        // The glow has no depth term, so the core shows no rings.
        vec3 glow = 0.55 + 0.45 * cos(RV_TAU * (vec3(0.0, 0.33, 0.67) + 0.05 * t));
        vec3 glut = mix(vec3(1.0, 0.85, 0.6), glow, 0.45) * (1.1 + 0.8 * gb);
        c = mix(glut, c, nebel);
    } else if (licht == 2) {
        c *= exp(-0.35 * max(tiefe - 0.6, 0.0));
    }
    farbe = vec4(saturate(c), 1.0);
}
