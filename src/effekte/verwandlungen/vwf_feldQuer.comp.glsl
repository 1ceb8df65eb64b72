// vwf_feldQuer: the displacement sums blurred across (see vwf_feldGaussrumpf.glsl).
#define VWF_QUER 1
#include "vwf_feldGaussrumpf.glsl"
