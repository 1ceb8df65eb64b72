// Realistic stage: a frame reduced into a ring slot that is a row texture.
#define nvhsE_ZEILEN 1
#include "nvhsE_verkleinernKern.glsl"
