// The shared flaeche kernel under the prefix "lm36".
#include "vw_flaeche.glsl"
