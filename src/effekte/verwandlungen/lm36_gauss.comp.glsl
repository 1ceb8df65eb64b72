// The shared gauss kernel under the prefix "lm36".
#include "vw_gauss.glsl"
