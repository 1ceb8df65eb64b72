// The disintegration into ash: its per-frame record (buffer 1, 32 bytes).
// The grains' splat sums are fixed-point integers (weight x 65536, colour x
// 256): integer atomics add in any order to the same total, so a frame is
// the same on every run, and no float atomics are needed.
#include "vw_kopf.glsl"

layout(std430, binding = 1) readonly buffer VwaParam {
    vec2 groesse;  // scene width, height
    float t;       // animation time tau
    float reveal;
    int n;         // grain count
    int r1, r2, r3;
} P;

const float vwaGewichtEins = 65536.0;
const float vwaFarbeEins = 256.0;
