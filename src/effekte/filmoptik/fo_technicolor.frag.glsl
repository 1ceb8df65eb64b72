// Dye-transfer print. p[0] = (kind: 0 three-strip, 1 two-colour; share;
// registration offset in pixels; key-image density), p[1] = print curve,
// p[2] = magenta and yellow offset directions.
#include "fo_gemeinsam.glsl"
layout(binding = 0) uniform sampler2D bild;

void main() {
    vec2 px = 1.0 / u.groesse;
    vec3 c0 = fo_bild(bild, uv);
    vec3 c1 = fo_bild(bild, uv + p[2].xy * p[0].z * px);
    vec3 c2 = fo_bild(bild, uv + p[2].zw * p[0].z * px);
    vec3 druck;
    if (p[0].x < 0.5) {
        vec3 rec = vec3(dot(c0, vec3(1.5, -0.38, -0.12)), dot(c1, vec3(-0.2, 1.45, -0.25)),
                        dot(c2, vec3(-0.08, -0.32, 1.4)));
        vec3 d = -fo_log10(fo_druck(max(rec, vec3(1e-4)), p[1]));
        vec3 D = vec3(dot(d, vec3(0.90, 0.08, 0.02)), dot(d, vec3(0.12, 0.80, 0.08)), dot(d, vec3(0.04, 0.26, 0.70)));
        D += p[0].w * (d.x + d.y + d.z) / 3.0;
        druck = fo_zehnHoch(-D);
    } else {
        float rr = dot(c0, vec3(0.85, 0.15, 0.0));
        float rg = dot(c1, vec3(0.12, 0.72, 0.16));
        vec2 d = -fo_log10(fo_druck(max(vec3(rr, rg, rg), vec3(1e-4)), p[1])).xy;
        druck = fo_zehnHoch(-vec3(d.x + 0.06 * d.y, d.y + 0.1 * d.x, 0.9 * d.y + 0.22 * d.x));
    }
    farbe = vec4(fo_srgb(mix(c0, druck, p[0].y)), 1.0);
}
