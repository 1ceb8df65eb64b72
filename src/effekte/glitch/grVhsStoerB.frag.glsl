// Interference tape: the disturbance pass of even frames (colour bleeding).
const bool grVhsBluten = true;
#include "grVhsStoerKern.glsl"
