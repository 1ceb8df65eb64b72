// The camouflage: its per-frame record (buffer 1, 32 bytes).
#include "vw_kopf.glsl"

layout(std430, binding = 1) readonly buffer VwpParam {
    vec2 groesse;   // working width, height
    float jetzt;    // clock seconds modulo 500 pi
    float seit;     // seconds since the engage started
    float engage;   // length of the engage, 1.6 s
    float front;    // the front's row, from the top
    int glitch;     // 1 during a glitch
    int funken;     // 1 when sparks were made this frame
} P;
