// Bio-Wucherung: the pattern upscaled bicubically (INTER_CUBIC), coloured
// from the cyclic table over the picture (up to 85 %), plus 35 % of its glow
// upscaled linearly. extra.x: the colour offset.
#include "gmKopf.glsl"
#include "gmbFarbe.glsl"
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1) uniform sampler2D uvZust;
layout(binding = 2) uniform sampler2D lut;
layout(binding = 3) uniform sampler2D glowC;

// The cubic kernel for a = -0.75.
float kubisch(float x) {
    const float a = -0.75;
    x = abs(x);
    float innen = ((a + 2.0) * x - (a + 3.0)) * x * x + 1.0;
    float aussen = ((a * x - 5.0 * a) * x + 8.0 * a) * x - 4.0 * a;
    return x <= 1.0 ? innen : (x < 2.0 ? aussen : 0.0);
}

void main() {
    vec2 p = floor(gl_FragCoord.xy);
    ivec2 gitter = textureSize(uvZust, 0);
    vec2 verh = vec2(gitter) / u.groesse;
    vec2 s = (p + 0.5) * verh - 0.5;
    vec2 f = floor(s);
    vec2 t = s - f;
    ivec2 i0 = ivec2(f);
    float v = 0.0;
    for (int j = -1; j <= 2; ++j)
        for (int i = -1; i <= 2; ++i) {
            ivec2 q = clamp(i0 + ivec2(i, j), ivec2(0), gitter - 1);
            v += kubisch(t.y - float(j)) * kubisch(t.x - float(i)) * texelFetch(uvZust, q, 0).y;
        }
    float stufe = gmbStufe(v);
    vec3 farbeTab = gmbTabelle(lut, stufe, u.extra.x);
    vec3 bild = rundeWeg(255.0 * texelFetch(eingang, ivec2(p), 0).rgb);
    float alpha = 0.85 * stufe;
    vec3 gemischt = floor(clamp(bild * (1.0 - alpha) + farbeTab * alpha, 0.0, 255.0));
    vec3 schein = rundeWeg(gmLinear(glowC, p, verh).rgb);
    farbe = vec4(min(gemischt + floor(0.35 * schein), vec3(255.0)) / 255.0, 1.0);
}
