// Camcorder: the end pass over the band (sharp focus).
const bool nvhsCC_ausBand = true;
#include "nvhsCC_endeKern.glsl"
