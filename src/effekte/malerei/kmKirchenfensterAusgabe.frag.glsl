// Stained glass: Voronoi cells of saturated glass with streaks and bubbles,
// lit from above, between curved lead cames with a highlight, and a
// coloured glow.
#include "kmKopf.glsl"
layout(binding = 0) uniform sampler2D glasFarbe;
layout(binding = 1) uniform sampler2D schein;
layout(binding = 2) uniform sampler2D kachel;

void main() {
    float m = u.extra.x;
    float zelle = u.extra.y * m;
    float abend = u.extra.z;
    vec2 p = uv * u.groesse;
    vec2 x = p / zelle;
    vec2 i0 = floor(x);
    vec2 f = x - i0;

    // The nearest seed (the first of equal distances).
    vec2 rB = vec2(0.0), zB = i0;
    float bestes = 1e30;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            vec2 z = i0 + vec2(i, j);
            vec2 r = vec2(i, j) + 0.12 + 0.76 * kmZufall(kachel, z).xy - f;
            float d2 = dot(r, r);
            bool besser = d2 < bestes;
            bestes = besser ? d2 : bestes;
            rB = besser ? r : rB;
            zB = besser ? z : zB;
        }

    // Distance to the cell border (to the bisectors with the neighbours).
    float grenze = 8.0;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            vec2 z = zB + vec2(i, j);
            vec2 r = z - i0 + 0.12 + 0.76 * kmZufall(kachel, z).xy - f;
            vec2 d = r - rB;
            float d2 = dot(d, d);
            float abstand = dot((rB + r) * 0.5, d * inversesqrt(max(d2, 1e-20)));
            grenze = d2 > 0.00001 ? min(grenze, abstand) : grenze;
        }
    float grenzePx = grenze * zelle;

    vec3 c = lin(glasFarbe, saturate((p + rB * zelle) / u.groesse)).rgb;
    c = kmSaettigung(c, 1.9);
    float mx = max(max(max(c.r, c.g), c.b), 0.05);
    c = mix(0.85 * c / mx, c, 0.3);
    float hz = kmZufall(kachel, zB).z;
    c *= 0.82 + 0.3 * hz;

    vec2 pz = p + vec2(913.0 * hz, 377.0 * hz);
    float schlieren = kmKachelFbm(kachel, vec2(0.6 * pz.x, 1.4 * pz.y), 9.0 * m);
    float blase = smoothstep(0.93, 0.98, kmKachel(kachel, pz + 51.0, 2.2 * m).w);

    float innen = smoothstep(0.0, 0.45, grenze);
    vec3 licht = mix(vec3(1.08, 1.06, 1.0), vec3(1.2, 0.9, 0.62), abend);
    float verlauf = mix(1.12, 0.82, uv.y) * mix(1.0, 0.8 + 0.4 * uv.x, abend);
    vec3 glas = c * licht * verlauf * (0.62 + 0.5 * innen) * (0.85 + 0.3 * schlieren) + 0.2 * blase;

    float breite = 3.4 * m;
    float blei = 1.0 - smoothstep(breite * 0.5 - 0.7, breite * 0.5 + 0.7, grenzePx);
    float profil = sqrt(saturate(1.0 - grenzePx / max(breite * 0.5, 0.5)));
    vec3 bleiFarbe = vec3(0.07, 0.07, 0.08) + vec3(0.20, 0.20, 0.22) * profil * (0.5 + 0.5 * schlieren);

    vec3 g = lin(schein, uv).rgb * licht;
    vec3 o = mix(glas, bleiFarbe, blei) + kmSaettigung(g, 1.6) * (0.10 + 0.12 * abend) * (0.5 + 0.5 * blei);
    farbe = vec4(clamp(o, 0.01, 1.0), 1.0);
}
