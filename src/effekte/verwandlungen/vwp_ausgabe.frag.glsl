// The shared ausgabe pass under the prefix "vwp".
#include "vw_ausgabe.glsl"
