// The shared live pass under the prefix "vwa".
#include "vw_live.glsl"
