// The shared flaeche kernel under the prefix "vwf".
#include "vw_flaeche.glsl"
