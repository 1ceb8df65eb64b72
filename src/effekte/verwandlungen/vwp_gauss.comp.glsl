// The shared gauss kernel under the prefix "vwp".
#include "vw_gauss.glsl"
