// The shared gauss kernel under the prefix "vwa".
#include "vw_gauss.glsl"
