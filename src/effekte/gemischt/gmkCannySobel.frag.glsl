// The Canny sobel pass of the member with prefix "gmk".
#define GM_CANNY_SOBEL
#include "gmCanny.glsl"
