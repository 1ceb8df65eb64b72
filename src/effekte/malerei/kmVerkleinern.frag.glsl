// The reduced copy: four linear samples of the input per analysis texel,
// colour in rgb and its luma in alpha. Drawn into `halb`; extra.zw is the
// analysis size.
#include "kmKopf.glsl"
layout(binding = 0) uniform sampler2D eingang;

void main() {
    vec2 groesse = u.extra.zw;
    vec2 mitte = floor(gl_FragCoord.xy) / groesse + 0.5 / groesse;
    farbe = kmVerkleinert(eingang, mitte, groesse);
}
