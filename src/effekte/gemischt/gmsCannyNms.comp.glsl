// The Canny nms pass of the member with prefix "gms".
#define GM_CANNY_NMS
#include "gmCanny.glsl"
