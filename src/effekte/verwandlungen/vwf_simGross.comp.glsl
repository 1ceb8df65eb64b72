// vwf_simGross: the fluid run for grids above 7680 cells (search direction
// in a plane of buffer 11).
#define VWF_D_GETEILT 0
#include "vwf_simrumpf.glsl"
