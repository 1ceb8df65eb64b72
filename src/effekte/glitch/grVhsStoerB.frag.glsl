// Interference tape: the disturbance pass of even frames, with colour
// bleeding over the tape pass (grVhsBand).
const bool grVhsBluten = true;
#include "grKopf.glsl"
layout(binding = 0) uniform sampler2D band;
vec3 grVhsG(ivec2 q) { return rundeWeg(texelFetch(band, q, 0).rgb * 255.0); }
#include "grVhsStoerKern.glsl"
