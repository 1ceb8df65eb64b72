// Texture 0 scaled bilinearly to the target (pixel centres, repeated edges); alpha 1.
#include "grKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
void main() { farbe = vec4(lin(quelle, uv).rgb, 1.0); }
