// The shared ausgabe pass under the prefix "vwe".
#include "vw_ausgabe.glsl"
