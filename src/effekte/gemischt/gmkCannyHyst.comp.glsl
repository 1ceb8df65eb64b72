// The Canny hyst pass of the member with prefix "gmk", over the listed tiles.
#define GM_CANNY_HYST
#define GM_CANNY_KACHELN
#include "gmCanny.glsl"
