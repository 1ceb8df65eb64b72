// The shape-shifter's parameter record (buffer 1, 32 bytes): working size,
// pose blend s, the expected point weight per grid cell, the sag of the
// paths, the point count and the half-resolution grid.
#include "vw_kopf.glsl"

layout(std430, binding = 1) readonly buffer VwfFormParam {
    vec2 groesse;
    float s, erwartet, sag;
    int n, gw, gh;
} P;

// Fixed-point scales of the scatter sums: integer atomics add in any order
// to the same total. 12 000 points at 600 pixels stay below 2^31.
const float vwfFormVersatzEins = 128.0;
const float vwfFormGewichtEins = 65536.0;
