// The fluid drawing kernels' shared record (buffer 1, 80 bytes), the
// snapshot (buffer 2) and the puddle geometry every thread derives from them.
#include "vw_kopf.glsl"

layout(std430, binding = 1) readonly buffer VwfBild {
    vec4 rahmen;    // person box x, y, width, height
    vec2 groesse;   // working picture width, height
    float t, mm, bodenPx, initial, sx, sy, soft, kuehl, hitze, reveal;
    int art, n, gw2, gh2;
} B;

layout(std430, binding = 2) readonly buffer Schnapp { float schnapp[]; };

const float vwfPi = 3.14159265358979;

struct VwfPfuetze {
    float anteil, cx, rx, ry, bodenY, wellen, menge;
    bool da;
};

VwfPfuetze vwfPfuetze() {
    VwfPfuetze p;
    float anzahl = schnapp[1], xSumme = schnapp[2], zufluss = schnapp[3];
    float w = B.groesse.x, h = B.groesse.y, bw = B.rahmen.z, bh = B.rahmen.w;
    p.anteil = anzahl / max(1.0, B.initial);
    p.cx = anzahl > 0.0 ? xSumme / anzahl * B.sx : B.rahmen.x + 0.5 * bw;
    float volumen = anzahl * B.sx * B.sy / 4.0 * bw * 0.30;
    float tiefe = max(2.0, 0.06 * bh);
    p.rx = max(2.0, min(0.48 * w, sqrt(volumen / tiefe / vwfPi)));
    p.ry = max(2.0, 0.22 * p.rx);
    p.bodenY = min(B.bodenPx, h - 2.0) - 0.7 * p.ry;
    p.wellen = 0.32 + 0.68 * clamp(zufluss / max(1.0, 0.15 * B.initial), 0.0, 1.0);
    p.da = p.anteil > 0.002;
    p.menge = min(1.0, 3.0 * p.anteil);
    return p;
}

// Depth of the puddle's own surface (the per-pixel rule's scale).
float vwfPfuetzenTiefe() { return max(2.0, 0.06 * B.rahmen.w); }
