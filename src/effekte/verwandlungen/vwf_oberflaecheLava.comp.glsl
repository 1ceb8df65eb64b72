// vwf_oberflaecheLava: the fluid surface in lava.
#define VWF_ART 3
#include "vwf_oberflaecherumpf.glsl"
