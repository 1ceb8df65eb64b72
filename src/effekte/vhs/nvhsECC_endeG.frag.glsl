// Realistic camcorder: fields, bloom, smear and display at a size whose centre
// reads are the texels themselves.
const bool nvhsECC_genau = true;
const bool nvhsECC_nurVorher = false;
#include "nvhsECC_endeKern.glsl"
