// Rain on the pane. w[0] = (amount of gliding drops, amount of resting drops,
// background 0 soft / 1 sharp / 2 misted, seed); w[1] = (speed, gliding
// layers). Drop geometry is in picture heights; the highest drop surface at
// a pixel wins.
#include "laHilfen.glsl"
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1) uniform sampler2D weich;

struct LaTropfen {
    vec2 n;      // offset from the drop centre in drop radii
    float h;     // height of the drop surface, 0...1
    float r;     // radius in picture heights
    float spur;  // trail value
};

void laSetzen(inout LaTropfen d, vec2 versatz, float rad, float reihen) {
    if (rad <= 0.0) return;
    float l = length(versatz) / max(rad, 1e-4);
    if (l >= 1.0) return;
    float h = sqrt(1.0 - l * l);
    if (h > d.h) {
        d.h = h;
        d.n = versatz / rad;
        d.r = rad / reihen;
    }
}

float laPfad(float y, vec4 r) { return (r.z - 0.5) * 0.5 + 0.1 * sin(7.0 * y + 20.0 * r.x) + 0.04 * sin(19.0 * y + 9.0 * r.y); }

void laGleitschicht(inout LaTropfen d, float a, float t, float saat, float R, float k, float A, float L) {
    vec2 st = vec2(2.0 * R * a * uv.x, R * uv.y);
    float sr = laHash(vec2(floor(st.x), 31.0 * L + 5.0), saat);
    float v = k * (0.16 + 0.12 * sr);
    float welt = st.y;
    float o = t * v - 7.0 * sr;
    st.y -= o;
    vec2 id = floor(st);
    vec2 q = st - id - 0.5;
    vec4 r = laHash4(id + vec2(0.0, 97.0 * L), saat);
    if (r.w > A) return;
    // Cling (the drop rises with the grid, so it stands still), then slide.
    float f = 0.25 + 0.3 * r.y;
    float ph = fract(t * f + r.x);
    float g = ph < 0.78 ? ph / 0.78 : 1.0 - smoothstep(0.78, 1.0, ph);
    float hub = min(v * 0.78 / f, 0.7);
    float yd = hub * (0.5 - g);
    float xd = laPfad(id.y + 0.5 + yd + o, r);
    float rad = 0.10 + 0.05 * r.z;
    vec2 dv = vec2(0.5 * (q.x - xd), q.y - yd);
    dv.y *= dv.y > 0.0 ? 0.8 : 1.15;
    laSetzen(d, dv, rad, R);
    if (q.y < yd) {
        float dx = 0.5 * (q.x - laPfad(welt, r));
        float alter = 1.0 - smoothstep(-0.5, yd, q.y);
        float breite = 0.55 * rad * (1.0 - 0.5 * alter);
        d.spur = max(d.spur, (1.0 - smoothstep(0.6 * breite, breite, abs(dx))) * (1.0 - 0.8 * alter));
        float ty = 7.0 * q.y;
        float tid = floor(ty);
        float tr = laHash(vec2(tid + 37.0 * id.x, 13.0 * id.y + L), saat + 1.0);
        if (tr > 0.35) laSetzen(d, vec2(dx, (ty - tid - 0.5) / 7.0), 0.28 * rad * (1.0 - alter) * (0.5 + 0.5 * tr), R);
    }
}

void laRuhend(inout LaTropfen d, float a, float t, float saat, float reihen, float menge) {
    vec2 st = vec2(a * uv.x, uv.y) * reihen;
    vec2 id = floor(st);
    vec2 q = st - id - 0.5;
    vec4 r = laHash4(id + vec2(311.0, 0.0), saat);
    if (r.w > menge) return;
    vec2 c = (r.xy - 0.5) * 0.4;
    float ph = fract(t * (0.04 + 0.06 * r.z) + 3.7 * r.x);
    float rad = (0.12 + 0.16 * r.z) * smoothstep(0.0, 0.01, ph) * (1.0 - smoothstep(0.55, 1.0, ph));
    laSetzen(d, q - c, rad, reihen);
}

void main() {
    float a = laAspekt();
    float t = u.zeit;
    float saat = w[0].w;
    float tempo = w[1].x;
    float A = w[0].x;
    LaTropfen d = LaTropfen(vec2(0.0), 0.0, 0.0, 0.0);
    laGleitschicht(d, a, t, saat, 2.6, tempo, A, 0.0);
    laGleitschicht(d, a, t, saat, 4.3, 1.1 * tempo, 0.8 * A, 1.0);
    if (w[1].y > 2.5) laGleitschicht(d, a, t, saat, 7.0, 1.2 * tempo, 0.7 * A, 2.0);
    if (d.spur < 0.5) {
        laRuhend(d, a, t, saat, 16.0, w[0].y);
        laRuhend(d, a, t, saat + 1.0, 31.0, w[0].y);
    }

    vec3 scharf = laLinear(lin(eingang, uv).rgb);
    vec3 weichC = max(lin(weich, uv).rgb, 0.0);
    float unscharf = (w[0].z > 0.5 && w[0].z < 1.5) ? 0.0 : 1.0;
    vec3 dahinter = mix(scharf, weichC, unscharf * (1.0 - 0.85 * d.spur));
    if (w[0].z > 1.5) dahinter = mix(dahinter, vec3(laLum(weichC) * 0.85 + 0.06), 0.32 * (1.0 - d.spur));

    vec3 o = dahinter;
    if (d.h > 0.0) {
        vec2 reichweite = vec2(1.0 / a, 1.0) * (d.r + 0.06);
        vec2 weg = d.n * reichweite;
        vec3 gebrochen = vec3(laLinear(lin(eingang, uv - weg).rgb).r, laLinear(lin(eingang, uv - weg * 1.012).rgb).g,
                              laLinear(lin(eingang, uv - weg * 1.025).rgb).b);
        float rand = smoothstep(0.6, 1.0, length(d.n));
        gebrochen *= mix(1.0, 0.3, rand);
        float umgebung = laLum(max(lin(weich, vec2(0.5, 0.08)).rgb, 0.0));
        vec2 gv = d.n - vec2(-0.3, -0.45);
        float glanz = exp(-28.0 * dot(gv, gv));
        gebrochen += (0.9 * glanz + 0.12 * rand) * (0.25 + umgebung);
        o = mix(dahinter, gebrochen, smoothstep(0.0, 0.18, d.h));
    }
    farbe = vec4(laSRGB(laSchulter(o)), 1.0);
}
