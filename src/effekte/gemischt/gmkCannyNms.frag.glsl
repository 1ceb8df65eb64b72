// The Canny nms pass of the member with prefix "gmk", drawn; it lists the
// tiles that hold weak pixels for the hysteresis.
#define GM_CANNY_NMS
#define GM_CANNY_KACHELN
#include "gmCanny.glsl"
