// Interference tape: the disturbance pass of odd frames (no colour bleeding).
const bool grVhsBluten = false;
#include "grVhsStoerKern.glsl"
