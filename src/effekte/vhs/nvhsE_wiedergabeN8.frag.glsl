// Realistic stage: the playback of one frame without echo and dropout mask, from an 8-bit
// source with luma radius 3 (the hand-filtered taps).
const bool nvhsE_mitEcho = false;
const bool nvhsE_mitMaske = false;
const bool nvhsE_acht = true;
#include "nvhsE_spielen.glsl"
