// The Canny hyst pass of the member with prefix "gms".
#define GM_CANNY_HYST
#define GM_CANNY_KACHELN
#include "gmCanny.glsl"
