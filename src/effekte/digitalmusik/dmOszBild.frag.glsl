// "Oszilloskop": the screen over the picture. d = (x, y, width, height of
// the screen in pixels, red, green, blue of the phosphor, dimming of the
// picture under the screen). Texture 0 the picture, 1 the phosphor.
#include "dmGemeinsam.glsl"
#include "dmDaten.glsl"
layout(binding = 0) uniform sampler2D bild;
layout(binding = 1) uniform sampler2D phosphor;

void main() {
    vec2 pos = gl_FragCoord.xy;
    vec3 c = lin(bild, uv).rgb;
    vec2 groesse = vec2(d[2], d[3]);
    vec2 lp = (pos - vec2(d[0], d[1])) / groesse;
    if (any(lessThan(lp, vec2(0.0))) || any(greaterThan(lp, vec2(1.0)))) {
        farbe = vec4(c, 1.0);
        return;
    }
    vec3 f = vec3(d[4], d[5], d[6]);
    c = c * d[7];
    vec2 rz = abs(fract(8.0 * lp + 0.5) - 0.5) * groesse / 8.0;
    float raster = 1.0 - smoothstep(0.0, 1.2, min(rz.x, rz.y));
    vec2 mz = abs(lp - 0.5) * groesse;
    float kreuz = 1.0 - smoothstep(0.0, 1.5, min(mz.x, mz.y));
    c += f * (0.10 * raster + 0.12 * kreuz);
    vec2 ps = vec2(textureSize(phosphor, 0));
    float kern = lin(phosphor, lp).r;
    float hof = 0.25 * (lin(phosphor, lp + vec2(2.0 / ps.x, 0.0)).r + lin(phosphor, lp - vec2(2.0 / ps.x, 0.0)).r +
                        lin(phosphor, lp + vec2(0.0, 2.0 / ps.y)).r + lin(phosphor, lp - vec2(0.0, 2.0 / ps.y)).r);
    float strahl = 1.0 - exp(-1.6 * kern);
    float glimm = 1.0 - exp(-0.9 * hof);
    c = c * (1.0 - 0.8 * strahl) + f * (1.2 * strahl + 0.45 * glimm) + 0.35 * strahl * strahl;
    vec2 rand = min(lp, 1.0 - lp) * groesse;
    c += f * 0.35 * (1.0 - smoothstep(0.0, 2.0, min(rand.x, rand.y)));
    farbe = vec4(clamp(c, 0.0, 1.0), 1.0);
}
