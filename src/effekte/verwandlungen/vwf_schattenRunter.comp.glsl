// vwf_schattenRunter: both shadow blurs down (see vwf_schattenrumpf.glsl).
#define VWF_QUER 0
#include "vwf_schattenrumpf.glsl"
