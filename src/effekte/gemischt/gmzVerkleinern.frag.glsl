// Zeitwelle: the frame reduced to the history size by area averaging
// (INTER_AREA); extra.xy = frame size / history size.
#include "gmKopf.glsl"
layout(binding = 0) uniform sampler2D eingang;

void main() {
    farbe = gmFlaeche(eingang, ivec2(floor(gl_FragCoord.xy)), u.extra.xy) / 255.0;
}
