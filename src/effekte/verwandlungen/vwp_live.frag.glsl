// The shared live pass under the prefix "vwp".
#include "vw_live.glsl"
