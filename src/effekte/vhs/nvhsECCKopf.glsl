// The realistic camcorder stage's head: the camera record and the Gaussian.
#include "nvhsEKopf.glsl"
layout(std430, binding = 1) readonly buffer Satz { vec4 p[]; };

float nvhsECC_g(float d, float sigma) { return exp(-d * d / (2.0 * sigma * sigma)); }
