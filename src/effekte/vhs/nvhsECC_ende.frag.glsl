// Realistic camcorder: fields, bloom, smear and display (nvhsECC_endeKern.glsl).
const bool nvhsECC_genau = false;
const bool nvhsECC_nurVorher = false;
#include "nvhsECC_endeKern.glsl"
