// Realistic overdubbed tape: the mix, also into a row texture for the playback.
#define nvhsEUE_ZEILEN 1
#include "nvhsEUE_mischKern.glsl"
