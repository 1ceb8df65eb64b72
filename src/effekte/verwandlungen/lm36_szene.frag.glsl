// The shared szene pass under the prefix "lm36".
#include "vw_szene.glsl"
