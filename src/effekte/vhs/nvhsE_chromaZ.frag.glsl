// Realistic stage: the chroma per chroma sample, smeared when asked, into a row texture.
const bool nvhsE_ohneNachziehen = false;
#define nvhsE_ZEILEN 1
#include "nvhsE_chromaKern.glsl"
