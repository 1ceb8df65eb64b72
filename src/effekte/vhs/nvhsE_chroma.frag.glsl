// Realistic stage: the chroma per chroma sample (nvhsE_chromaKern.glsl).
const bool nvhsE_ohneNachziehen = false;
#include "nvhsE_chromaKern.glsl"
