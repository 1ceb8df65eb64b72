// Realistic camcorder: fields, bloom, smear and display at a size whose centre
// reads are the texels themselves and whose lines are all odd ones.
const bool nvhsECC_genau = true;
const bool nvhsECC_nurVorher = true;
#include "nvhsECC_endeKern.glsl"
