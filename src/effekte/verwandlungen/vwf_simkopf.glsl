// The fluid simulation's shared records: the run's parameters (buffer 1,
// 80 bytes) and the state kept between runs (buffer 2, 32 bytes).
#include "vw_kopf.glsl"

layout(std430, binding = 1) readonly buffer VwfSimParam {
    int gw, gh, boden, n;
    float g, sx, sy;
    float meltStart, meltRamp;
    float dragBase, dragSolid, picBase, picSolid, spannung;
    float abflussBasis, abflussHoehe;
    float ziel, maxDt;
    int maxSchritte, saat;
} P;

layout(std430, binding = 2) buffer VwfSimZustand {
    float zeit, poolAnzahl, poolXSumme, zufluss;
    int lebend, schritt, r1, r2;
} Z;

layout(std430, binding = 3) buffer Teilchen { vec4 teilchen[]; };
layout(std430, binding = 4) buffer Lebt { int lebt[]; };
