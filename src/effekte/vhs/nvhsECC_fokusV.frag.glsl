// Realistic camcorder: the focus blur down.
const bool nvhsECC_scharf = false;
#include "nvhsECC_fokusVKern.glsl"
