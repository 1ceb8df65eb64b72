// The Canny sobel pass of the member with prefix "gmk", drawn.
#define GM_CANNY_SOBEL
#include "gmCanny.glsl"
