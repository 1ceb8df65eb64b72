// vwf_schattenQuer: both shadow blurs across (see vwf_schattenrumpf.glsl).
#define VWF_QUER 1
#include "vwf_schattenrumpf.glsl"
