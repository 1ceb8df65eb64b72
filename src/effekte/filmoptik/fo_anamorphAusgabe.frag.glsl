// The streaks over the picture. Textures: 0 the picture, 1 the streaks;
// p[0].x strength, p[1].rgb streak colour.
#include "fo_gemeinsam.glsl"
layout(binding = 0) uniform sampler2D bild;
layout(binding = 1) uniform sampler2D streifen;

void main() {
    vec3 l = fo_bild(bild, uv);
    vec4 s = lin(streifen, uv);
    vec3 farbton = p[1].rgb;
    vec3 streak = fo_luma(s.rgb) * farbton + 0.08 * s.rgb + s.a * mix(vec3(1.0), farbton, 0.5);
    farbe = vec4(fo_srgb(fo_belichten(l, streak * p[0].x)), 1.0);
}
