// Pencil sketch: hatching in up to three layers by tone along the
// structure, contours, smudged graphite, paper grain and graphite sheen.
#include "kmStrich.glsl"
layout(binding = 4) uniform sampler2D umgebung;

void main() {
    float m = u.extra.x;
    float dunkel = u.extra.z;
    float farbstift = u.extra.w;
    KmStrich st = kmStrichLesen();
    vec2 p = st.p, t = st.t;
    vec4 a = st.a, b = st.b;
    vec2 nt = st.nt;

    float l = kmLokalTon(mix(a.a, b.a, 0.5), lin(umgebung, uv).a, 2.2, 0.6);
    l = saturate(1.3 * (l - 0.5) + 0.52);
    float ton = 1.0 - l;

    float abstand = u.extra.y * m;
    float breite = max(0.9, 0.32 * abstand);
    vec4 nz = kmKachel(kachel, p, 24.0 * m);
    float wackeln = 0.5 * (nz.x - 0.5);
    float luecken = smoothstep(0.25, 0.45, kmKachel(kachel, vec2(dot(p, t), 0.15 * dot(p, nt)), 9.0 * m).y);

    float h1 = kmSchraffur(p, t, abstand, breite, wackeln) * smoothstep(0.18, 0.36, ton) * luecken;
    vec2 t60 = vec2(t.x * 0.5 - t.y * 0.866, t.x * 0.866 + t.y * 0.5);
    float h2 = kmSchraffur(p, t60, 1.15 * abstand, breite, wackeln + 0.3) * smoothstep(0.42, 0.6, ton) * luecken;
    float h3 = kmLinien(p, vec2(0.7071, -0.7071), 0.8 * abstand, breite, wackeln) * smoothstep(0.62, 0.8, ton);

    float kontur = max(kmKante(a.a, b.a, 0.004, 0.022), smoothstep(0.02, 0.06, length(a.rgb - b.rgb))) *
                   (0.75 + 0.25 * nz.y);
    float verwischt = 0.38 * smoothstep(0.1, 0.85, ton);

    float g = dunkel * (1.0 - (1.0 - 0.75 * h1) * (1.0 - 0.75 * h2) * (1.0 - 0.8 * h3) * (1.0 - 0.95 * kontur) *
                                  (1.0 - verwischt));
    float korn = kmKachelFbm(kachel, p + 513.0, 2.2 * m);
    g = saturate(g * saturate(0.6 + 0.8 * korn));

    vec3 papier = vec3(0.965, 0.955, 0.93) * (0.97 + 0.05 * korn);
    vec3 stift = farbstift > 0.5 ? kmSaettigung(a.rgb, 1.5) * 0.6 : vec3(0.13, 0.135, 0.15);
    vec3 o = mix(papier, stift, g);

    float kx = kmKachelFbm(kachel, p + 514.0, 2.2 * m) - korn;
    float glanz = smoothstep(0.45, 0.85, g) * (0.5 + 2.5 * max(kx, 0.0)) * (1.0 - farbstift);
    o = mix(o, vec3(0.56, 0.58, 0.63), saturate(0.35 * glanz));
    farbe = vec4(clamp(o, 0.01, 1.0), 1.0);
}
