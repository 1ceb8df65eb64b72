// vwf_oberflaecheGlas: the fluid surface in glass.
#define VWF_ART 2
#include "vwf_oberflaecherumpf.glsl"
