// The shared flaeche kernel under the prefix "vwp".
#include "vw_flaeche.glsl"
