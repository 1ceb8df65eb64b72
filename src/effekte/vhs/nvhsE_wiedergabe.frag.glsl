// Realistic stage: the playback of one frame with echo and dropout mask.
const bool nvhsE_mitEcho = true;
const bool nvhsE_mitMaske = true;
const bool nvhsE_acht = false;
#include "nvhsE_spielen.glsl"
