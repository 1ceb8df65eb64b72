// vwf_sim: the fluid run for grids of up to 7680 cells (search direction in
// shared memory).
#define VWF_D_GETEILT 1
#include "vwf_simrumpf.glsl"
