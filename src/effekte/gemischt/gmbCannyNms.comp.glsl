// The Canny nms pass of the member with prefix "gmb".
#define GM_CANNY_NMS
#include "gmCanny.glsl"
