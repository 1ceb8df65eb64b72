// Interference tape: the blur with a 1 x 1 kernel.
#define GRVHS_GROESSE 1
#include "grVhsWeichKern.glsl"
