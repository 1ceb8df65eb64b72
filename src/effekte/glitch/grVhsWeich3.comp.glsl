// Interference tape: the blur with a 3 x 3 kernel.
#define GRVHS_GROESSE 3
#include "grVhsWeichKern.glsl"
