// The Canny sobel pass of the member with prefix "gmb".
#define GM_CANNY_SOBEL
#include "gmCanny.glsl"
