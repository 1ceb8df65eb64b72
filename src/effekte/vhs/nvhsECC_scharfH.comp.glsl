// Realistic camcorder in focus: the across pass without blur.
const bool nvhsECC_scharf = true;
#include "nvhsECC_fokusHKern.glsl"
