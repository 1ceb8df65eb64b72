// The shared ausgabe pass under the prefix "vwf".
#include "vw_ausgabe.glsl"
