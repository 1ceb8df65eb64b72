// Camcorder: the highlights blurred across, from the band (sharp focus).
const bool nvhsCC_ausBand = true;
#include "nvhsCC_hellKern.glsl"
