// Realistic stage: the playback of one frame with echo and dropout mask, from an 8-bit
// source with luma radius 3 (the hand-filtered taps).
const bool nvhsE_mitEcho = true;
const bool nvhsE_mitMaske = true;
const bool nvhsE_acht = true;
#include "nvhsE_spielen.glsl"
