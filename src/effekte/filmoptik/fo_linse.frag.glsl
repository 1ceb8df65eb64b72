// Lens faults. p[0] = (k1, k2, lateral colour, zoom), p[1] = (fall-off, edge
// blur, veiling glare, -). Fourteen samples from blue (420 nm) to red
// (680 nm), each channel the weighted mean of the samples near its own
// wavelength.
#include "fo_gemeinsam.glsl"
layout(binding = 0) uniform sampler2D bild;

void main() {
    float asp = u.groesse.x / u.groesse.y;
    float hd = 0.5 * sqrt(asp * asp + 1.0);
    vec2 n = (uv - 0.5) * vec2(asp, 1.0) / hd;
    float r2 = dot(n, n);
    float k1 = p[0].x, k2 = p[0].y, chroma = p[0].z, zoom = p[0].w;
    float abfall = p[1].x, rand = p[1].y, schleier = p[1].z;
    float skala = (1.0 + k1 * r2 + k2 * r2 * r2) * zoom;
    vec3 summe = vec3(0.0);
    vec3 gewicht = vec3(0.0);
    for (int k = 0; k < 14; ++k) {
        float t = float(k >> 1) / 3.0 - 1.0;
        float seite = (k & 1) == 1 ? 0.5 : -0.5;
        float m = skala * (1.0 + chroma * t) * (1.0 + rand * r2 * seite);
        vec2 stelle = n * m * hd / vec2(asp, 1.0) + 0.5;
        vec3 d = (vec3(t) - vec3(0.72, 0.0, -0.72)) / 0.5;
        vec3 w = exp(-d * d);
        summe += lin(bild, stelle).rgb * w;
        gewicht += w;
    }
    // The samples lie within a fraction of a pixel of each other: one decode
    // of their mean instead of fourteen.
    vec3 l = fo_lin(summe / gewicht);
    l *= 1.0 / ((1.0 + abfall * r2) * (1.0 + abfall * r2));
    l = mix(l, 0.9 * l + 0.025, schleier);
    farbe = vec4(fo_srgb(l), 1.0);
}
