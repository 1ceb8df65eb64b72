// Realistic camcorder in focus: the across pass without blur.
const bool nvhsECC_scharf = true;
const bool nvhsECC_genau = false;
#include "nvhsECC_fokusHKern.glsl"
