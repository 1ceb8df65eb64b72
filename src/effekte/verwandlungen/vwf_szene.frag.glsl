// The shared szene pass under the prefix "vwf".
#include "vw_szene.glsl"
