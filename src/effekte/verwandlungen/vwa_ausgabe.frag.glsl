// The shared ausgabe pass under the prefix "vwa".
#include "vw_ausgabe.glsl"
