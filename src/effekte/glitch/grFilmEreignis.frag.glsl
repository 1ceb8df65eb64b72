// A tear or a burn on one frame, from the event records (kind in d[0].x;
// any other kind passes the picture through).
#include "grKopf.glsl"
layout(binding = 0) uniform sampler2D bild;

float grFilmLinie(vec2 p, vec2 a, vec2 b) {
    vec2 v = b - a;
    float t = clamp(dot(p - a, v) / max(dot(v, v), 0.000001), 0.0, 1.0);
    return length(p - a - t * v);
}

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 g = textureSize(bild, 0);
    int art = int(d[0].x);
    uint saat = uint(d[1].z);
    vec3 c = grLies(bild, p);
    if (art == 1) {
        int y = int(d[0].y), hoehe = int(d[0].z);
        bool weiss = p.y >= y && p.y < y + hoehe;
        if (!weiss && grMod(p.x, 2) == 0) {
            int r = int(floor(grZufall(uvec3(uint(p.x), saat, 3u)) * 7.0)) - 3;
            weiss = p.y >= max(0, y + r) && p.y < min(g.y, y + hoehe + r);
        }
        if (weiss) c = vec3(255.0);
    } else if (art == 2) {
        int x = int(d[0].y), breite = int(d[0].z);
        int x0 = max(0, x - 20), x1 = min(g.x, x + breite + 20);
        ivec2 q = p;
        if (grMod(p.y, 3) == 0 && p.x >= x0 && p.x < x1)
            q.x = x0 + grMod(p.x - x0 - (int(floor(grZufall(uvec3(uint(p.y), saat, 5u)) * 21.0)) - 10), x1 - x0);
        c = (q.x >= x && q.x < x + breite) ? vec3(0.0) : grLies(bild, q);
    } else if (art == 3) {
        ivec2 q = p;
        int zahl = int(d[1].w);
        for (int k = 0; k < zahl; ++k) {
            vec4 r = d[2 + 2 * k];
            if (float(p.x) >= r.x && float(p.x) < r.z && float(p.y) >= r.y && float(p.y) < r.w)
                q = clamp(p - ivec2(d[3 + 2 * k].xy), ivec2(r.xy), ivec2(r.zw) - 1);
        }
        float dicke = d[1].x;
        float grenze = dicke > 1.0 ? (dicke + 1.0) / 2.0 : 0.5;
        c = grFilmLinie(vec2(q), d[0].yz, vec2(d[0].w, d[1].y)) <= grenze ? vec3(255.0) : grLies(bild, q);
    } else if (art == 4) {
        float dist = length(vec2(p) - d[0].yz);
        float ring = roundEven(dist);
        float radius = d[0].w;
        if (ring >= 1.0 && ring <= radius) c = vec3(grZufall(uvec3(uint(ring), saat, 9u)) < 0.7 ? 0.0 : 255.0);
        float innen = floor(radius / 2.0);
        if (dist * dist <= innen * innen) c = vec3(0.0);
        if (abs(dist - radius) <= max(d[1].x, 1.0) / 2.0) c = min(c + 204.0, vec3(255.0));
    } else if (art == 5) {
        ivec2 a = abs(p - ivec2(d[0].yz));
        int halb = int(d[0].w) / 2;
        if (a.x <= halb && a.y <= halb) c = vec3(0.0);
        float dm = float(max(a.x, a.y));
        for (int k = 2; k <= 6; ++k)
            if (abs(dm - d[k].x) < d[k].y / 2.0 + 0.01) c = vec3(255.0);
    }
    if (art == 4 || art == 5) {
        int erster = art == 4 ? 2 : 7;
        int zahl = int(d[1].w);
        for (int k = 0; k < zahl; ++k) {
            vec4 kreis = d[erster + k];
            vec2 a = vec2(p) - kreis.xy;
            if (dot(a, a) <= kreis.z * kreis.z) c = vec3(kreis.w);
        }
    }
    farbe = grAus(c);
}
