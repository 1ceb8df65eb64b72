// Realistic camcorder: the focus blur across.
const bool nvhsECC_scharf = false;
#include "nvhsECC_fokusHKern.glsl"
