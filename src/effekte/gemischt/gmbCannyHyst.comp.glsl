// The Canny hyst pass of the member with prefix "gmb".
#define GM_CANNY_HYST
#include "gmCanny.glsl"
