// vwf_oberflaecheHonig: the fluid surface in honey.
#define VWF_ART 4
#include "vwf_oberflaecherumpf.glsl"
