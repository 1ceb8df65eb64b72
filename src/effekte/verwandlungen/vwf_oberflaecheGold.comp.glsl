// vwf_oberflaecheGold: the fluid surface in gold.
#define VWF_ART 1
#include "vwf_oberflaecherumpf.glsl"
