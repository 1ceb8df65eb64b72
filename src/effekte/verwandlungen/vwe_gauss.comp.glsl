// The shared gauss kernel under the prefix "vwe".
#include "vw_gauss.glsl"
