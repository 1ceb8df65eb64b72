// Realistic stage: the chroma per chroma sample, never smeared (nvhsE_chromaKern.glsl).
const bool nvhsE_ohneNachziehen = true;
#include "nvhsE_chromaKern.glsl"
