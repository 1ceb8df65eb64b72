// Area resize of the colours as they are (nvhs_flaecheKern.glsl).
const bool nvhs_flaecheRGB = true;
#include "nvhs_flaecheKern.glsl"
