// The scene under water. w[0] = (absorption r, g, b, depth in metres),
// w[1] = (scattering r, g, b, seed), w[2] = (caustic share, -, light-shaft
// strength, -).
#include "laHilfen.glsl"
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1) uniform sampler2D kaustik;

void main() {
    float a = laAspekt();
    float t = u.zeit;
    float saat = w[1].w;
    vec2 ort = 3.0 * uv * vec2(a, 1.0);
    vec2 wackeln = (vec2(laWert3(vec3(ort, 0.35 * t), saat), laWert3(vec3(ort + 7.0, 0.35 * t), saat)) - 0.5) * 0.008;
    vec3 c = laLinear(lin(eingang, uv + wackeln).rgb);
    vec3 absorption = w[0].rgb;
    vec3 streuung = w[1].rgb;
    vec3 ext = absorption + streuung;
    vec3 E = exp(-ext * w[0].w);
    vec3 beleuchtet = c * mix(vec3(1.0), 0.85 * lin(kaustik, uv).rgb, w[2].x);
    float abstand = mix(4.5, 1.2, uv.y);
    vec3 T = exp(-ext * abstand);
    vec3 albedo = streuung / max(ext, vec3(1e-4));
    vec3 fern = E * albedo * 1.6;
    vec3 o = beleuchtet * E * T + fern * (1.0 - T);
    float schacht = laWert3(vec3(5.0 * (a * uv.x + 0.3 * uv.y), 0.0, 0.12 * t), saat + 5.0);
    o += E * albedo * schacht * schacht * schacht * (1.0 - uv.y) * w[2].z;
    vec3 teilchen = 2.5 * fern + 0.15 * E;
    const float tiefen[3] = float[3](3.0, 1.6, 0.8);
    for (int i = 0; i < 3; ++i) {
        float d = laFlocken(uv, a, u.groesse.y, tiefen[i], 1.6, t, 0.5, vec2(0.05, 0.035), 0.22, 0.022, saat,
                            20.0 + float(i));
        o = mix(o, teilchen, clamp(0.8 * d, 0.0, 1.0));
    }
    o *= 0.7 / max(laLum(E), 0.02);
    farbe = vec4(laSRGB(laSchulter(o)), 1.0);
}
