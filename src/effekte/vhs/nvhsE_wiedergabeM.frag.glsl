// Realistic stage: the playback of one frame without echo, with dropout mask.
const bool nvhsE_mitEcho = false;
const bool nvhsE_mitMaske = true;
const bool nvhsE_acht = false;
#include "nvhsE_spielen.glsl"
