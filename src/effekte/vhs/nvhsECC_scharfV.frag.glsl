// Realistic camcorder in focus: the down pass without blur.
const bool nvhsECC_scharf = true;
#include "nvhsECC_fokusVKern.glsl"
