// The shared flaeche kernel under the prefix "vwe".
#include "vw_flaeche.glsl"
