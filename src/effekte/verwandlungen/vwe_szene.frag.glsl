// The shared szene pass under the prefix "vwe".
#include "vw_szene.glsl"
