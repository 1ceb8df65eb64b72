// The paint relief at full size: bristle marks and brush patches drawn
// from the noise tile along the stroke direction, raised by the paint's
// brightness; red = height, green = patch value. Drawn into `hoehe`.
#include "kmKopf.glsl"
layout(binding = 0) uniform sampler2D tensor;
layout(binding = 1) uniform sampler2D gemalt;
layout(binding = 2) uniform sampler2D kachel;

void main() {
    vec2 p = floor(gl_FragCoord.xy);
    vec2 mitte = uv;
    float m = u.extra.x;
    vec2 t = kmTangente(lin(tensor, mitte));
    float borsten = 0.0, flecken = 0.0;
    for (int k = -4; k <= 4; ++k) {
        borsten += kmKachel(kachel, p + t * 2.2 * m * float(k), 1.6 * m).x;
        flecken += kmKachel(kachel, p + t * 5.5 * m * float(k) + 211.0, 7.0 * m).y;
    }
    borsten = saturate(0.5 + 2.4 * (borsten / 9.0 - 0.5));
    flecken = saturate(0.5 + 3.0 * (flecken / 9.0 - 0.5));
    float l = kmLuma(lin(gemalt, mitte).rgb);
    farbe = vec4(0.25 * borsten + 0.75 * flecken + 0.3 * l, flecken, 0.0, 1.0);
}
