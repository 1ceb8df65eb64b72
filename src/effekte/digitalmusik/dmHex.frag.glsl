// "Hex-Strom": with n rows, d[0..n-1] the row offsets in characters,
// d[n..2n-1] the row flashes, d[2n..2n+31] the bands; extra = (row height,
// n, picture factor, colour mode). Three character places per byte (two
// digits and a gap); each byte shows the grey of the picture at its centre.
// Texture 0 the picture, texture 1 the glyph atlas of the sixteen digits
// (rows top first: the digits stand upright).
#include "dmGemeinsam.glsl"
#include "dmDaten.glsl"
layout(binding = 0) uniform sampler2D bild;
layout(binding = 1) uniform sampler2D atlas;

void main() {
    vec2 pos = gl_FragCoord.xy;
    float zh = u.extra.x;
    float gb = 0.6 * zh;
    int n = int(u.extra.y);
    vec3 b = lin(bild, uv).rgb;
    int r = min(int(pos.y / zh), n - 1);
    float xg = pos.x / gb + d[r];
    float stelle = floor(xg / 3.0);
    float platz = xg - 3.0 * stelle;
    vec3 c = b * u.extra.z;
    if (platz < 2.0) {
        vec2 mitte = vec2((3.0 * stelle + 1.0 - d[r]) * gb, (float(r) + 0.5) * zh);
        vec3 q = lin(bild, clamp(mitte, vec2(0.5), u.groesse - 0.5) / u.groesse).rgb;
        int v = int(clamp(grau(q), 0.0, 1.0) * 255.99);
        int ziffer = platz < 1.0 ? (v >> 4) : (v & 15);
        float fy = pos.y / zh - float(r);
        float m = lin(atlas, vec2((float(ziffer) + clamp(fract(platz), 0.02, 0.98)) / 16.0, clamp(fy, 0.02, 0.98))).r;
        int band = clamp((n - 1 - r) * 32 / n, 0, 31);
        float hell = 0.45 + 0.7 * d[2 * n + band] + 1.2 * d[n + r];
        int art = int(u.extra.w);
        vec3 farb;
        if (art == 0)
            farb = q / max(dmMaxKanal(q), 0.15);
        else if (art == 1)
            farb = vec3(0.3, 0.9, 1.0);
        else
            farb = vec3(0.3, 1.0, 0.45);
        c = c * (1.0 - 0.6 * m) + farb * m * hell;
    }
    farbe = vec4(clamp(c, 0.0, 1.0), 1.0);
}
