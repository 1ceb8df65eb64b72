// vwf_oberflaeche: the fluid surface in chrome (also the shape-shifter).
#define VWF_ART 0
#include "vwf_oberflaecherumpf.glsl"
