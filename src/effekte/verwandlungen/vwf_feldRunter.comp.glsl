// vwf_feldRunter: blurred down into the displacement field (see vwf_feldGaussrumpf.glsl).
#define VWF_QUER 0
#include "vwf_feldGaussrumpf.glsl"
