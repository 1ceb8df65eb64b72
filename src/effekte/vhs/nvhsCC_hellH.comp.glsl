// Camcorder: the highlights blurred across, from the focused picture.
const bool nvhsCC_ausBand = false;
#include "nvhsCC_hellKern.glsl"
