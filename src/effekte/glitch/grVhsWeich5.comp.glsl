// Interference tape: the blur with a 5 x 5 kernel.
#define GRVHS_GROESSE 5
#include "grVhsWeichKern.glsl"
