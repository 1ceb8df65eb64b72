// Realistic stage: the playback of one frame without echo and dropout mask.
const bool nvhsE_mitEcho = false;
const bool nvhsE_mitMaske = false;
const bool nvhsE_acht = false;
#include "nvhsE_spielen.glsl"
