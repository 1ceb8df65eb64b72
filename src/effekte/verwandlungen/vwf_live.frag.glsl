// The shared live pass under the prefix "vwf".
#include "vw_live.glsl"
