// Texture 0 at the fragment's own pixel, unfiltered; alpha 1.
#include "grKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
void main() { farbe = vec4(texelFetch(quelle, ivec2(gl_FragCoord.xy), 0).rgb, 1.0); }
