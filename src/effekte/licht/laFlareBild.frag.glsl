// The flare: ghosts, halo ring, spikes and core at the measured source.
// w[0] = (strength, lens kind 0 spherical / 1 anamorphic / 2 vintage,
// aperture blades, seed).
#include "laHilfen.glsl"
layout(binding = 0) uniform sampler2D eingang;

const float LA_POS[8] = float[8](-0.22, -0.48, -0.75, -1.05, -1.42, 0.32, 0.62, 1.35);
const float LA_GROESSE[8] = float[8](0.030, 0.075, 0.045, 0.11, 0.16, 0.022, 0.05, 0.09);
const vec3 LA_TOENUNG[8] = vec3[8](vec3(1.0, 0.6, 0.2), vec3(0.35, 1.0, 0.45), vec3(0.9, 0.35, 1.0),
                                   vec3(0.35, 0.55, 1.0), vec3(0.4, 0.9, 1.0), vec3(1.0, 0.45, 0.15),
                                   vec3(0.6, 0.4, 1.0), vec3(0.75, 1.0, 0.3));

void main() {
    float a = laAspekt();
    vec2 seiten = vec2(a, 1.0);
    float staerke = w[0].x;
    float art = w[0].y;
    float lamellen = w[0].z;
    float saat = w[0].w;
    float vintage = art > 1.5 ? 1.0 : 0.0;
    bool anamorph = art > 0.5 && art < 1.5;
    vec2 L = z[0].xy;

    float hell = clamp(z[0].z, 0.0, 1.0);
    float I = staerke * hell * hell * (0.55 + 0.9 * sqrt(clamp(40.0 * z[1].z, 0.0, 1.0)));
    vec3 lf = mix(vec3(1.0), clamp(z[4].rgb / max(laLum(z[4].rgb), 0.001), 0.0, 2.0), 0.6);

    vec2 m = vec2(0.5);
    vec2 achse = L - m;
    vec2 streck = anamorph ? vec2(1.9, 1.0) : vec2(1.0);
    vec3 flare = vec3(0.0);

    // The aperture's edge normals, turned once per pixel: the largest dot
    // product with them is laVieleck's measure, without an arctangent and a
    // cosine per ghost (llvmpipe evaluates every ghost at every pixel).
    int nl = clamp(int(lamellen), 3, 8);
    vec2 normale[8];
    float seg = 6.28318530718 / float(nl);
    vec2 dreh = vec2(cos(seg), sin(seg));
    normale[0] = vec2(cos(0.26), sin(0.26));
    for (int k = 1; k < nl; ++k)
        normale[k] = vec2(normale[k - 1].x * dreh.x - normale[k - 1].y * dreh.y,
                          normale[k - 1].x * dreh.y + normale[k - 1].y * dreh.x);

    for (int i = 0; i < 8; ++i) {
        vec4 r = laHash4(vec2(float(i), 3.0), saat);
        vec2 ort = m + achse * LA_POS[i] * (0.9 + 0.2 * r.x);
        float gr = LA_GROESSE[i] * (0.8 + 0.4 * r.y) * (1.0 + 0.5 * vintage);
        vec3 toenung = anamorph ? mix(LA_TOENUNG[i], vec3(0.3, 0.55, 1.0), 0.5) : LA_TOENUNG[i];
        vec2 d = (uv - ort) * seiten * streck;
        if (dot(d, d) > 1.75 * gr * gr) continue;
        float vieleck = -1e30;
        for (int k = 0; k < nl; ++k) vieleck = max(vieleck, dot(d, normale[k]));
        vec3 q = vieleck / (gr * vec3(1.0, 1.025, 1.05));
        vec3 scheibe = 1.0 - smoothstep(0.8, 1.0, q);
        vec3 rand = smoothstep(0.5, 0.97, q) * scheibe;
        vec3 geist = 0.4 * scheibe + rand * (0.3 + 1.2 * r.z);
        flare += toenung * geist * (0.12 + 0.1 * r.w) / (1.0 + 6.0 * gr) * (1.0 + vintage);
    }

    // Halo ring, bright on the source's side, red outermost.
    vec2 vm = (uv - m) * seiten;
    vec2 va = achse * seiten;
    float rm = length(vm);
    float seite = (rm > 0.0 && length(va) > 0.0) ? max(dot(vm, va) / (rm * length(va)), 0.0) : 0.0;
    vec3 ring = (rm - vec3(0.43, 0.415, 0.40)) / 0.016;
    flare += exp(-ring * ring) * seite * seite * seite * 0.06 * (1.0 + vintage);

    // Spikes, fine rays and core at the source.
    vec2 dl = (uv - L) * seiten;
    float rl = length(dl);
    float wl = atan2S(dl.y, dl.x);
    float k = mod(lamellen, 2.0) > 0.5 ? 2.0 * lamellen : lamellen;
    float quer = rl * abs(sin((wl - 0.26) * k / 2.0)) * 2.0 / k;
    float spitze = exp(-quer / (0.0012 + 0.004 * rl)) * exp(-rl / 0.22);
    float fein = pow(laWert3(vec3(9.0 * wl + 31.0, saat, 0.0), saat), 5.0) * exp(-rl / 0.14) * 0.35;
    float kern = 0.8 * exp(-rl / 0.012) + 0.22 * exp(-rl / 0.07) + 0.05 * exp(-rl / 0.3) * (1.0 + 2.0 * vintage);
    flare += lf * (0.55 * spitze + fein + kern);
    if (anamorph) flare += vec3(0.3, 0.55, 1.0) * exp(-abs(dl.y) / 0.0035) * exp(-abs(dl.x) / 0.9) * 0.7;

    vec3 o = laLinear(lin(eingang, uv).rgb) + flare * I + vintage * I * 0.03 * lf;
    farbe = vec4(laSRGB(laSchulter(o)), 1.0);
}
