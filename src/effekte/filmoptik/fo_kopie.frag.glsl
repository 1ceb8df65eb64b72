// A plain copy of texture 0, opaque: the frame-rate hold's picture.
#include "fo_gemeinsam.glsl"
layout(binding = 0) uniform sampler2D bild;

void main() { farbe = vec4(texelFetch(bild, ivec2(gl_FragCoord.xy), 0).rgb, 1.0); }
