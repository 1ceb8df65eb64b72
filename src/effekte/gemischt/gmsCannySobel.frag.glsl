// The Canny sobel pass of the member with prefix "gms".
#define GM_CANNY_SOBEL
#include "gmCanny.glsl"
