// The shared szene pass under the prefix "vwa".
#include "vw_szene.glsl"
