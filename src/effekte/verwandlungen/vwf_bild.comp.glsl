// vwf_bild: the picture of every material but lava.
#define VWF_GLUT 0
#include "vwf_bildrumpf.glsl"
