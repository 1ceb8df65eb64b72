// Area resize, with or without the YCrCb conversion (nvhs_flaecheKern.glsl).
const bool nvhs_flaecheRGB = false;
#include "nvhs_flaecheKern.glsl"
