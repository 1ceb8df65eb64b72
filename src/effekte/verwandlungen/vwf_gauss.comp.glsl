// The shared gauss kernel under the prefix "vwf".
#include "vw_gauss.glsl"
