// Snow over a veil of the scene's mean brightness, far layers first.
// w[0] = (density, wind, haze, seed), w[1] = (focus distance, speed).
#include "laHilfen.glsl"
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1) uniform sampler2D klein;

const float LA_TIEFEN[6] = float[6](7.0, 4.0, 2.4, 1.4, 0.8, 0.45);

void main() {
    float a = laAspekt();
    float dichte = w[0].x;
    float dunst = w[0].z;
    float saat = w[0].w;
    float ml = laLum(max(z[2].rgb, 0.0));
    vec3 schleier = (1.3 * ml + 0.08) * vec3(0.95, 0.98, 1.04);
    vec3 o = mix(laLinear(lin(eingang, uv).rgb), schleier, clamp(0.9 * dunst, 0.0, 0.5));
    vec3 s = lin(klein, uv).rgb;
    vec3 licht = min(mix(vec3(laLum(s)), s, 0.3) * 1.15 + 0.55 * ml + 0.06, vec3(1.2));
    vec2 zug = vec2(w[0].y, 0.55 * w[1].y);
    for (int i = 0; i < 6; ++i) {
        float tiefe = LA_TIEFEN[i];
        float d = laFlocken(uv, a, u.groesse.y, tiefe, w[1].x, u.zeit, dichte, zug, 0.13, 0.05, saat, float(i)) *
                  exp(-0.5 * tiefe * dunst) * 0.92;
        o = mix(o, licht, clamp(d, 0.0, 1.0));
    }
    farbe = vec4(laSRGB(laSchulter(o)), 1.0);
}
