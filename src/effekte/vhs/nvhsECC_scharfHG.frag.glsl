// Realistic camcorder in focus: the across pass without blur, at a size whose
// centre reads are the texels themselves.
const bool nvhsECC_scharf = true;
const bool nvhsECC_genau = true;
#include "nvhsECC_fokusHKern.glsl"
