// Realistic camcorder: the end pass at a size whose centre reads are the texels
// themselves and whose lines are all odd ones, also into a row texture for the playback.
const bool nvhsECC_genau = true;
const bool nvhsECC_nurVorher = true;
#define nvhsECC_ZEILEN 1
#include "nvhsECC_endeKern.glsl"
