// The Canny sobel pass of the member with prefix "gms", drawn from the colour
// frame: it also stores the frame's grey.
#include "gmKopf.glsl"
#define GM_CANNY_SOBEL
#define GM_CANNY_FARBE
#include "gmCanny.glsl"
