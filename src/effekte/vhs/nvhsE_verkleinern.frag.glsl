// Realistic stage: a frame reduced into a ring slot (nvhsE_verkleinernKern.glsl).
#include "nvhsE_verkleinernKern.glsl"
