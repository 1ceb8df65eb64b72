// Realistic camcorder: fields, bloom, smear and display (nvhsECC_endeKern.glsl).
const bool nvhsECC_genau = false;
#include "nvhsECC_endeKern.glsl"
