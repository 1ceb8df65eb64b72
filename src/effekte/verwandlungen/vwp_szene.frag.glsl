// The shared szene pass under the prefix "vwp".
#include "vw_szene.glsl"
