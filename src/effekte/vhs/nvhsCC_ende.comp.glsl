// Camcorder: the end pass over the focused picture.
const bool nvhsCC_ausBand = false;
#include "nvhsCC_endeKern.glsl"
