// Realistic camcorder: the focus blur across.
const bool nvhsECC_scharf = false;
const bool nvhsECC_genau = false;
#include "nvhsECC_fokusHKern.glsl"
