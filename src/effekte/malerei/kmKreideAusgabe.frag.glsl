// Chalk on a board: chalk strokes, smeared chalk areas and contour lines
// on a green or black board with wiping marks.
#include "kmStrich.glsl"
layout(binding = 4) uniform sampler2D umgebung;

void main() {
    float m = u.extra.x;
    float schwarz = u.extra.y;
    float bunt = u.extra.z;
    KmStrich st = kmStrichLesen();
    vec2 p = st.p, t = st.t;
    vec4 a = st.a, b = st.b;
    vec2 nt = st.nt;

    float l = kmLokalTon(mix(a.a, b.a, 0.5), lin(umgebung, uv).a, 2.4, 0.65);
    l = smoothstep(0.2, 0.85, l);

    vec3 tafel = mix(vec3(0.12, 0.2, 0.16), vec3(0.08, 0.085, 0.09), schwarz) *
                 (0.85 + 0.4 * kmKachelFbm(kachel, vec2(0.25 * p.x, p.y), 30.0 * m));

    float kante = max(smoothstep(0.01, 0.035, abs(a.a - b.a)), smoothstep(0.035, 0.09, length(a.rgb - b.rgb))) *
                  smoothstep(0.2, 0.45, kmKachel(kachel, p, 16.0 * m).x);

    float streifen = 0.0;
    for (int k = -2; k <= 2; ++k) streifen += kmKachel(kachel, p + t * 7.0 * m * float(k) + 600.0, 4.0 * m).w;
    streifen = saturate(0.5 + 2.6 * (streifen / 5.0 - 0.5));
    float flaeche = smoothstep(0.25, 0.9, l) * (0.55 + 0.45 * streifen);

    float abstand = 8.0 * m;
    float breite = max(1.3, 2.6 * m);
    float wackeln = 0.6 * (kmKachel(kachel, p, 50.0 * m).y - 0.5);
    float luecken = smoothstep(0.3, 0.5, kmKachel(kachel, vec2(dot(p, t), 0.2 * dot(p, nt)), 12.0 * m).z);
    float h1 = kmSchraffur(p, t, abstand, breite, wackeln) * smoothstep(0.15, 0.4, l) * luecken;
    float h2 = kmLinien(p, vec2(0.8, -0.6), 1.1 * abstand, 0.8 * breite, wackeln) * smoothstep(0.55, 0.8, l);

    float menge = 1.0 - (1.0 - 0.9 * kante) * (1.0 - 0.7 * h1) * (1.0 - 0.6 * h2) * (1.0 - 0.85 * flaeche);
    float korn = kmKachelFbm(kachel, p + 300.0, 1.7 * m);
    float deckung = menge * smoothstep(0.2, 0.55, korn + 0.3 * menge);

    vec3 weiss = vec3(0.93, 0.94, 0.91);
    vec3 farbig = mix(kmSaettigung(a.rgb, 1.7) / max(max(max(a.r, a.g), a.b), 0.2), weiss, 0.3);
    vec3 kreide = mix(weiss, farbig, bunt);
    vec3 o = tafel + kreide * (0.14 * l + 0.05 * kante);
    farbe = vec4(clamp(mix(o, kreide, saturate(deckung)), 0.01, 1.0), 1.0);
}
