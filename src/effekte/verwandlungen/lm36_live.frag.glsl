// The shared live pass under the prefix "lm36".
#include "vw_live.glsl"
