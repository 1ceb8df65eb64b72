// The shared ausgabe pass under the prefix "lm36".
#include "vw_ausgabe.glsl"
