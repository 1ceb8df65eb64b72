// The liquid-metal melt: its per-frame record (buffer 1, 80 bytes: 72 of
// fields, 8 unused) and the inverse melt map.
#include "vw_kopf.glsl"

layout(std430, binding = 1) readonly buffer Lm36Param {
    vec4 rahmen;     // person box x, y, width, height
    vec2 groesse;    // scene width, height
    float t;         // seconds since the scene arrived
    float mm;        // metal share
    float melt;      // melt progress
    float center;    // x of the melt centre
    float boden;     // y of the pool surface
    float scale;     // remaining height share of the body
    float spread;    // horizontal widening of the body
    float rx;        // pool radii
    float ry;
    float poolTiefe; // pool depth
    float settling;  // ripple strength
    float reveal;    // blend from the frozen picture to the effect
} P;

// From an output pixel back to a position in the frozen picture.
vec2 lm36Karte(vec2 p) {
    float bx = P.rahmen.x, by = P.rahmen.y, bh = P.rahmen.w;
    float kanaele = 0.55 + 0.25 * sin(p.x * 0.037) + 0.20 * sin(p.x * 0.071 + 1.2);
    float sag = bh * 0.14 * P.melt * (1.0 - P.melt) * kanaele;
    float rel = (p.y - (P.boden - bh * P.scale) - sag) / max(1.0, bh * P.scale);
    float gy = 1.0 - pow(max(0.0, 1.0 - rel), 1.0 / (1.0 + 1.8 * P.melt));
    float my = by + bh * gy;
    if (rel < 0.0 || rel > 1.0) my = -P.groesse.y;
    float fluss = 6.0 * P.melt * (1.0 - P.melt) * sin(p.y * 0.055 + P.t * 0.8);
    return vec2(P.center + (p.x - P.center) / P.spread + fluss, my);
}
