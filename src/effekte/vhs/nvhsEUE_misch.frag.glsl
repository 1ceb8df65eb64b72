// Realistic overdubbed tape: the mix of the new and the old recording (nvhsEUE_mischKern.glsl).
#include "nvhsEUE_mischKern.glsl"
