// Realistic stage: the playback of one frame without echo, with dropout mask.
const bool nvhsE_mitEcho = false;
const bool nvhsE_mitMaske = true;
#include "nvhsE_spielen.glsl"
