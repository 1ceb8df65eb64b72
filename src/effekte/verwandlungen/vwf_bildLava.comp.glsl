// vwf_bildLava: the picture of lava, with its glow.
#define VWF_GLUT 1
#include "vwf_bildrumpf.glsl"
