// The shared flaeche kernel under the prefix "vwa".
#include "vw_flaeche.glsl"
