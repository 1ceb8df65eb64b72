// Dark areas lose their colour.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
layout(binding = 1) uniform sampler2D dunkel;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec3 hsv = grHsv(grLies(quelle, p));
    hsv.y = floor(hsv.y * (1.0 - 0.8 * grDimSpalte(dunkel, p, 10, 3.5)));
    farbe = grAus(grRgb(hsv));
}
