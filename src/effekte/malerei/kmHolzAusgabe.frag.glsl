// Relief print: carved grooves that widen with brightness, contours left
// standing, wood grain or mottled linoleum, ink in black, red or blue.
#include "kmStrich.glsl"

void main() {
    float m = u.extra.x;
    bool linol = u.extra.y >= 0.5;
    float tinte = u.extra.z;
    KmStrich st = kmStrichLesen();
    vec2 p = st.p, t = st.t;
    vec4 a = st.a, b = st.b;

    float l = smoothstep(0.08, 0.92, 0.35 * b.a + 0.65 * a.a);
    vec4 nz = kmKachel(kachel, p, 40.0 * m);

    // Both cuts are computed and one is chosen (cheaper than a branch on llvmpipe).
    float holzAbstand = 7.0 * m;
    float holz = kmSchraffur(p, t, holzAbstand, 1.05 * holzAbstand * pow(max(l, 1e-8), 0.85), 0.35 * (nz.x - 0.5));
    float linolAbstand = 10.0 * m;
    float v = dot(p, vec2(0.2, 0.98)) / linolAbstand + 3.5 * b.a + 1.2 * (nz.y - 0.5);
    float d = abs(fract(v) - 0.5) * linolAbstand;
    float linolBreite = 1.05 * linolAbstand * pow(max(l, 1e-8), 0.8);
    float linolRille = 1.0 - smoothstep(linolBreite * 0.5 - 0.7, linolBreite * 0.5 + 0.7, d);
    float rille = linol ? linolRille : holz;

    rille = max(rille, smoothstep(0.86, 0.95, l)) * smoothstep(0.03, 0.1, l);
    float druck = max(1.0 - rille, kmKante(a.a, b.a, 0.01, 0.02));

    float maser = kmKachelFbm(kachel, vec2(0.12 * p.x, p.y), 3.0 * m);
    float flecken = kmKachelFbm(kachel, p + 211.0, 6.0 * m);
    float deckung = linol ? 0.84 + 0.16 * smoothstep(0.3, 0.55, flecken) : 0.86 + 0.14 * smoothstep(0.35, 0.6, maser);
    deckung *= smoothstep(0.12, 0.2, kmKachel(kachel, p + 377.0, 1.6 * m).z + 0.1);

    vec3 papier = vec3(0.95, 0.92, 0.84) * (0.95 + 0.07 * kmKachelFbm(kachel, vec2(p.x, 0.3 * p.y), 4.0 * m));
    vec3 farbeTinte = tinte == 1.0 ? vec3(0.62, 0.07, 0.06) : (tinte == 2.0 ? vec3(0.07, 0.13, 0.42) : vec3(0.07, 0.06, 0.06));
    farbe = vec4(clamp(mix(papier, farbeTinte, druck * deckung), 0.01, 1.0), 1.0);
}
