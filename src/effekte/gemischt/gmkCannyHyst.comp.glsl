// The Canny hyst pass of the member with prefix "gmk".
#define GM_CANNY_HYST
#include "gmCanny.glsl"
