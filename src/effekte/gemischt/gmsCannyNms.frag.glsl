// The Canny nms pass of the member with prefix "gms".
#define GM_CANNY_NMS
#define GM_CANNY_KACHELN
#include "gmCanny.glsl"
