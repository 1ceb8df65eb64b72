// "Cyber-HUD": d[0..31] the falling bands, d[32..34] the HUD colour; extra =
// (tick rotation, beat envelope, elements, held level). A hologram layer
// (sideways-jumping bands, colour split, scan lines, a sweep line) unless
// "Nur HUD", and the HUD (brackets, crosshair, level arc, band meter, data
// blocks) unless "Nur Scanlines". Sizes scale with the frame height.
#include "dmGemeinsam.glsl"
#include "dmDaten.glsl"
layout(binding = 0) uniform sampler2D bild;

float dmLinie(float x, float px) { return 1.0 - smoothstep(0.0, px, x); }

void main() {
    vec2 pos = gl_FragCoord.xy;
    vec2 G = u.groesse;
    float W = G.x;
    float H = G.y;
    float skala = H / 1080.0;
    vec3 fa = vec3(d[32], d[33], d[34]);
    float h = u.extra.y;
    int elemente = int(u.extra.z);
    vec3 c;
    if (elemente != 2) {
        float band = floor(pos.y / (24.0 * skala));
        float sprung = (dmHash(vec2(band, floor(u.zeit * 12.0))) - 0.5) * 60.0 * skala * h *
                       step(0.55, dmHash(vec2(band, 3.7)));
        vec2 st = (pos + vec2(sprung, 0.0)) / G;
        float v = (1.5 + 2.0 * h) * skala / W;
        vec3 roh = vec3(lin(bild, st + vec2(v, 0.0)).r, lin(bild, st).g, lin(bild, st - vec2(v, 0.0)).b);
        float g = grau(roh);
        vec3 holo = fa * (0.12 + 1.05 * g) + 0.27 * g * g * g;
        c = mix(roh, holo, 0.72);
        float zeile = fract(pos.y / (3.0 * skala) - 2.0 * u.zeit);
        c = c * (0.82 + 0.18 * smoothstep(0.0, 0.5, zeile));
        float strahl = fract(u.zeit / 3.2);
        float abst = uv.y - strahl;
        c += fa * 0.35 * exp(-40.0 * abs(abst)) * step(abst, 0.0) + fa * 0.6 * dmLinie(abs(abst) * H, 1.5);
        c = c * (0.96 + 0.04 * sin(53.0 * u.zeit) + 0.12 * h);
    } else {
        c = lin(bild, uv).rgb;
    }
    if (elemente != 1) {
        float px = 1.5 * skala;
        float hud = 0.0;
        // Corner brackets.
        vec2 rand = vec2(0.045 * W, 0.06 * H);
        float lang = 0.08 * H;
        vec2 q = min(pos - rand, G - rand - pos);
        if (q.x > -px && q.y > -px && (q.x < lang || q.y < lang))
            hud = max(hud, max(dmLinie(abs(q.x), 1.5 * px) * step(q.y, lang), dmLinie(abs(q.y), 1.5 * px) * step(q.x, lang)));
        // Crosshair: circle, turning ticks, level arc, cross.
        vec2 m = pos - G * 0.5;
        float r = length(m) / H;
        float R = 0.12 + 0.02 * h;
        float a = atan2S(m.x, -m.y);
        hud = max(hud, 0.8 * dmLinie(abs(r - R) * H, px));
        if (r >= R + 0.01 && r <= R + 0.03) {
            float t = abs(fract((a + u.extra.x) / 6.2831853 * 24.0) - 0.5);
            hud = max(hud, dmLinie(t * 6.2831853 * r * H / 24.0, px));
        }
        float bogen = (a < 0.0 ? a + 6.2831853 : a) / 6.2831853;
        if (bogen <= u.extra.w) hud = max(hud, 0.9 * dmLinie(abs(r - R - 0.045) * H, 2.0 * px));
        if (abs(m.x) >= 0.02 * H && abs(m.x) <= 0.07 * H) hud = max(hud, dmLinie(abs(m.y), px));
        if (abs(m.y) >= 0.02 * H && abs(m.y) <= 0.07 * H) hud = max(hud, dmLinie(abs(m.x), px));
        // Band meter, bars growing up from the bottom of the box.
        vec2 lb = (pos - vec2(0.06 * W, 0.86 * H)) / vec2(0.24 * W, 0.08 * H);
        if (all(greaterThanEqual(lb, vec2(0.0))) && all(lessThan(lb, vec2(1.0)))) {
            int k = min(int(32.0 * lb.x), 31);
            if (fract(32.0 * lb.x) >= 0.15 && lb.y >= 1.0 - d[k]) hud = max(hud, 0.5 + 0.5 * lb.y);
        }
        // Data blocks: six rows of their own length, lit more with more highs.
        vec2 db = (pos - vec2(0.74 * W, 0.08 * H)) / vec2(0.2 * W, 0.12 * H);
        if (all(greaterThanEqual(db, vec2(0.0))) && all(lessThan(db, vec2(1.0)))) {
            float zeile = floor(6.0 * db.y);
            float spalte = floor(14.0 * db.x);
            float an = step(0.45 - 0.3 * u.hoehen, dmHash(vec2(spalte + 17.0 * zeile, floor(6.0 * u.zeit))));
            float form = step(0.2, fract(6.0 * db.y)) * step(0.15, fract(14.0 * db.x)) *
                         step(spalte, 4.0 + 9.0 * dmHash(vec2(zeile, 1.3)));
            hud = max(hud, 0.75 * an * form);
        }
        c = c * (1.0 - 0.35 * hud) + fa * hud * 1.1;
    }
    farbe = vec4(clamp(c, 0.0, 1.0), 1.0);
}
