// Interference tape: the disturbance pass of odd frames (no colour
// bleeding). It reads the tape once per pixel, so it works the tape out
// itself instead of reading a tape pass: one pass less.
const bool grVhsBluten = false;
#include "grVhsBandKern.glsl"
vec3 grVhsG(ivec2 q) { return clamp(rundeWeg(grVhsBandBei(q)), 0.0, 255.0); }
#include "grVhsStoerKern.glsl"
