// The shared live pass under the prefix "vwe".
#include "vw_live.glsl"
