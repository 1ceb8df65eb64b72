// The Canny nms pass of the member with prefix "gmk".
#define GM_CANNY_NMS
#include "gmCanny.glsl"
