// Realistic stage: the playback of one frame without echo and dropout mask, its
// source and chroma read as row textures.
const bool nvhsE_mitEcho = false;
const bool nvhsE_mitMaske = false;
const bool nvhsE_acht = false;
#define nvhsE_ZEILEN 1
#include "nvhsE_spielen.glsl"
