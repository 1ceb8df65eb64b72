// vwf_feld (pass 1): per pixel, follow the displacement field back into the
// frozen scene, take the person's mask and relief there, add the floor
// puddle with its ripples, and widen the box of the visible liquid.
// Textures: field 0, soft mask 1, relief 2, A 3, M 4 (written; the shadows
// read the alpha from A's red and the puddle's from M's blue);
// buffers: record 1, snapshot 2, box 3 (the atomic maximum of x; the
// surface reads it), extent 4 (the maxima of -x, x, -y and y over every
// pixel with liquid: the surface runs over that rectangle alone).
#include "vwf_bildkopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D felder;
layout(binding = 1) uniform sampler2D maske;
layout(binding = 2) uniform sampler2D tiefeT;
layout(binding = 3) writeonly uniform image2D texA;
layout(binding = 4) writeonly uniform image2D texM;
layout(std430, binding = 3) buffer Rahmen { int box[]; };
layout(std430, binding = 4) buffer Kasten { int kasten[]; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    vec2 p = vec2(g);
    VwfPfuetze pf = vwfPfuetze();
    vec4 f = vwUV(felder, vwLin, (p + 0.5) / B.groesse);
    vec2 m = p + f.xy;
    float deckung = clamp(2.5 * f.z, 0.0, 1.0);
    float alpha = vwRemap(maske, vwNull, m).r * deckung;
    float tiefe = vwRemap(tiefeT, vwNull, m).r;
    float dx = (p.x - pf.cx) / pf.rx, dy = (p.y - pf.bodenY) / pf.ry;
    float q = dx * dx + dy * dy;
    float pd = 0.0, pa = 0.0;
    if (pf.da) {
        pd = sqrt(max(0.0, 1.0 - q)) * vwfPfuetzenTiefe() * 1.2;
        pa = clamp((1.0 - q) * min(pf.rx, pf.ry) * 0.6, 0.0, 1.0) * min(1.0, 40.0 * pf.anteil);
    }
    tiefe = max(tiefe, pd);
    alpha = max(alpha, pa);
    float pw = clamp((pd - tiefe + 1.5) / 1.5, 0.0, 1.0) * pa;
    float ax = 0.55 * (p.x - pf.cx), ay = 1.5 * (p.y - pf.bodenY);
    float ra = sqrt(ax * ax + ay * ay + 1.0);
    float rip = 0.70 * sin(0.19 * ra - 2.2 * B.t) + 0.28 * sin(0.13 * p.x + 0.16 * p.y + 1.3 * B.t);
    tiefe += rip * pw * pf.wellen;
    imageStore(texA, g, vec4(alpha, tiefe, pw, q));
    imageStore(texM, g, vec4(m, pa, 0.0));
    // Most pixels lie left of the maximum already: a plain read spares them
    // the contended atomic (the maximum only grows, so a stale read merely
    // lets one through).
    if (alpha > 0.003 && box[0] < g.x) atomicMax(box[0], g.x);
    if (alpha != 0.0) {
        if (kasten[0] < -g.x) atomicMax(kasten[0], -g.x);
        if (kasten[1] < g.x) atomicMax(kasten[1], g.x);
        if (kasten[2] < -g.y) atomicMax(kasten[2], -g.y);
        if (kasten[3] < g.y) atomicMax(kasten[3], g.y);
    }
}
