// Vignette. p[0] = (tangent of half the diagonal field angle, pupil radius,
// mount offset per unit radius, -), p[1] = (swirl, saturation, contrast, -).
#include "fo_gemeinsam.glsl"
layout(binding = 0) uniform sampler2D bild;

// Area of the intersection of two circles (radii r1, r2, centres d apart).
float fo_kreisSchnitt(float r1, float r2, float d) {
    if (d >= r1 + r2) return 0.0;
    if (d <= abs(r1 - r2)) return 3.14159265 * min(r1, r2) * min(r1, r2);
    float a1 = clamp((d * d + r1 * r1 - r2 * r2) / (2.0 * d * r1), -1.0, 1.0);
    float a2 = clamp((d * d + r2 * r2 - r1 * r1) / (2.0 * d * r2), -1.0, 1.0);
    float k = (-d + r1 + r2) * (d + r1 - r2) * (d - r1 + r2) * (d + r1 + r2);
    return r1 * r1 * acos(a1) + r2 * r2 * acos(a2) - 0.5 * sqrt(max(k, 0.0));
}

void main() {
    float asp = u.groesse.x / u.groesse.y;
    float hd = 0.5 * sqrt(asp * asp + 1.0);
    vec2 n = (uv - 0.5) * vec2(asp, 1.0) / hd;
    float r = length(n);
    float tangens = p[0].x, pupille = p[0].y, fassung = p[0].z;
    float wirbel = p[1].x;
    vec3 l;
    if (wirbel > 0.0) {
        vec2 tang = vec2(-n.y, n.x) / max(r, 1e-4) * hd / vec2(asp, 1.0);
        float laenge = wirbel * r * r * 0.012;
        vec3 summe = vec3(0.0);
        for (int k = -3; k <= 3; ++k) summe += lin(bild, uv + tang * laenge * float(k) / 3.0).rgb;
        l = fo_lin(summe / 7.0);
    } else {
        l = fo_bild(bild, uv);
    }
    float rt = r * tangens;
    float natuerlich = 1.0 / ((1.0 + rt * rt) * (1.0 + rt * rt));
    float optisch = fo_kreisSchnitt(pupille, 1.0, fassung * r) / (3.14159265 * pupille * pupille);
    l *= natuerlich * optisch;
    l = fo_saett(l, p[1].y);
    vec3 d = fo_srgb(l);
    d = mix(d, d * d * (3.0 - 2.0 * d), p[1].z);
    farbe = vec4(d, 1.0);
}
