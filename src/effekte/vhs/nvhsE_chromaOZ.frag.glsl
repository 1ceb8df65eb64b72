// Realistic stage: the chroma per chroma sample, never smeared, into a row texture.
const bool nvhsE_ohneNachziehen = true;
#define nvhsE_ZEILEN 1
#include "nvhsE_chromaKern.glsl"
