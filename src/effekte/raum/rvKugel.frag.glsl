// Glass sphere: each pixel traced through a refracting glass ball floating
// over the picture, with reflection, highlight and a soft shadow.
// rvP[0] = (centre x, centre y, R, refractive index),
// rvP[1] = (background, turn, picture distance D, dispersion).
#include "rvKopf.glsl"

// Where the ray entering the unit sphere at normal n (front hemisphere)
// meets the picture plane D radii behind it.
vec2 rvKugelAustritt(vec3 n, float e, float D) {
    vec3 d1 = refract(vec3(0.0, 0.0, 1.0), n, 1.0 / e);
    vec3 p2 = n + d1 * (-2.0 * dot(n, d1));
    vec3 d2 = refract(d1, -p2, e);
    d2 = dot(d2, d2) < 1e-6 ? reflect(d1, -p2) : d2;  // total internal reflection
    float s = (D - p2.z) / max(d2.z, 0.08);
    return (p2 + s * d2).xy;
}

void main() {
    vec2 g = u.groesse;
    vec4 p0 = rvP[0];
    vec4 p1 = rvP[1];
    vec2 q = rvMitte(gl_FragCoord.xy, g);
    vec2 mitte = p0.xy;
    float R = p0.z;
    float e = p0.w;
    float D = p1.z;
    float disp = p1.w;

    vec2 d = (q - mitte) / R;
    float rr = length(d);
    vec2 nxy = d * min(1.0, 0.995 / max(rr, 1e-6));
    vec3 n = vec3(nxy, -sqrt(max(1.0 - dot(nxy, nxy), 1e-5)));

    // Both parts for every pixel: branches would not save work on a software
    // rasteriser (it runs them masked), and derivatives need every pixel.
    vec2 pg = mitte + R * rvKugelAustritt(n, e, D);
    vec2 gx = dFdx(pg);
    vec2 gy = dFdy(pg);
    vec3 rf = reflect(vec3(0.0, 0.0, 1.0), n);
    vec2 eq = rvDreh(rf.xy, p1.y) * vec2(-0.62, 0.62);
    vec2 ex = dFdx(eq);
    vec2 ey = dFdy(eq);
    // The outline smoothed over one pixel.
    float deckung = saturate((1.0 - rr) * R * g.y + 0.5);

    vec3 kugel;
    {
        // Inside: the picture refracted, each colour with its own index.
        vec2 pr = mitte + R * rvKugelAustritt(n, e - disp, D);
        vec2 pb = mitte + R * rvKugelAustritt(n, e + disp, D);
        vec3 innen = vec3(rvHole(rvMipRand, pr, gx, gy, g).r, rvHole(rvMipRand, pg, gx, gy, g).g,
                          rvHole(rvMipRand, pb, gx, gy, g).b) * vec3(0.97, 0.99, 1.0);
        // Reflection of the surroundings, Fresnel, highlight.
        vec3 umwelt =
            textureGrad(rvMipSpiegel, eq + 0.5, 3.0 * ex + vec2(0.004, 0.0), 3.0 * ey + vec2(0.0, 0.004)).rgb;
        float F = 0.04 + 0.96 * rvHoch5(1.0 - saturate(-n.z));
        kugel = mix(innen, 0.9 * umwelt + 0.04, F);
        vec3 L = normalize(vec3(-0.45, -0.6, -0.66));
        float sp = max(dot(rf, L), 0.0);
        float sp2 = sp * sp;
        float sp4 = sp2 * sp2;
        float sp8 = sp4 * sp4;
        float sp32 = rvHoch8(sp4);
        float sp64 = sp32 * sp32;
        float sp160 = sp64 * sp64 * sp32;
        kugel += 1.4 * sp160 + 0.08 * (sp8 * sp4 * sp2);
        kugel *= 1.0 - 0.25 * rvHoch8(saturate(rr));
    }

    vec3 hinten = vec3(0.0);
    {
        // Background: sharp, or eight samples around q (dark: at 40 %).
        int hg = int(p1.x + 0.5);
        if (hg == 1) {
            hinten = textureLod(rvMipRand, uv, 0.0).rgb;
        } else {
            // Gradients (4/h, 0) and (0, 4/h): four texels.
            for (int i = 0; i < 8; ++i) {
                float w = float(i) * 0.7853982 + 0.39;
                float weite = (i % 2 == 0 ? 7.0 : 4.0) / 540.0;
                hinten += rvHoleStufe(rvMipRand, q + weite * vec2(cos(w), sin(w)), 4.0, g);
            }
            hinten /= 8.0;
            if (hg == 2) hinten *= 0.4;
        }
        // Soft shadow below right.
        vec2 sd = (q - mitte - 1.6 * R * vec2(0.06, 0.1)) / (R * vec2(1.05, 0.95));
        hinten *= 1.0 - 0.35 * exp(-2.5 * max(dot(sd, sd) - 0.8, 0.0)) * saturate(rr - 0.9);
    }
    farbe = vec4(saturate(mix(hinten, kugel, deckung)), 1.0);
}
