// "ASCII-Kunst", characters: d[0..15] the glyph index per tone step (0 =
// lightest ink); extra = (cell width, cell height, beat envelope, colour
// mode). Texture 0 the glyph atlas (rows top first: v runs down the cell and
// the glyph stands upright), texture 1 the cell tones.
#include "dmGemeinsam.glsl"
#include "dmDaten.glsl"
layout(binding = 0) uniform sampler2D atlas;
layout(binding = 1) uniform sampler2D ton;

void main() {
    vec2 pos = gl_FragCoord.xy;
    vec2 z = u.extra.xy;
    vec2 zi = floor(pos / z);
    vec2 f = pos / z - zi;
    ivec2 n = textureSize(ton, 0);
    vec4 zelle = texelFetch(ton, min(ivec2(zi), n - 1), 0);
    vec3 c = zelle.rgb;
    float l = clamp(zelle.a + 0.22 * u.extra.z, 0.0, 1.0);
    float flackern = dmHash(zi + vec2(fmodC(floor(15.0 * u.zeit), 97.0), 0.31)) >= 1.0 - 0.12 * u.hoehen ? 1.0 : 0.0;
    int stufe = min(15, int(15.99 * l) + 3 * int(flackern));
    float glyphe = d[stufe];
    float m = lin(atlas, vec2((glyphe + clamp(f.x, 0.02, 0.98)) / 16.0, clamp(f.y, 0.02, 0.98))).r;
    m = saturate(1.35 * m);
    int art = int(u.extra.w);
    vec3 tinte;
    if (art == 0)
        tinte = c / max(dmMaxKanal(c), 0.12);
    else if (art == 1)
        tinte = vec3(0.25, 1.0, 0.4);
    else if (art == 2)
        tinte = vec3(1.0);
    else
        tinte = vec3(1.0, 0.7, 0.22);
    vec3 zeichen = tinte * (0.6 + 0.65 * l);
    vec3 grund = tinte * (0.03 + 0.24 * l * l);
    farbe = vec4(clamp(mix(grund, zeichen, m), 0.0, 1.0), 1.0);
}
