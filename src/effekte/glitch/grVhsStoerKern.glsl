// Interference tape: dots, line jitter, tracking shift with colour
// bleeding on even frames over the disturbed tape, then saturation,
// contrast, pumping and flicker. The entry that pulls this in sets
// grVhsBluten (even frames) and gives grVhsG, the tape after lines, grain
// and stripes at a pixel: each kind of frame runs a program of its own,
// so odd frames do not pay for the bleeding's reads.
#include "grKopf.glsl"

// grHsv with one division for the hue: the sector picks its difference
// and offset first, and each sector's arithmetic is the same as there.
vec3 grVhsHsv(vec3 c) {
    float v = max(c.r, max(c.g, c.b));
    float m = min(c.r, min(c.g, c.b));
    float dd = v - m;
    float s = v > 0.0 ? rundeWeg(255.0 * dd / v) : 0.0;
    bool rot = v == c.r, gruen = !rot && v == c.g;
    float diff = rot ? c.g - c.b : gruen ? c.b - c.r : c.r - c.g;
    float q = 60.0 * diff / dd;
    float h = rot ? q : (gruen ? 120.0 : 240.0) + q;
    if (h < 0.0) h += 360.0;
    h = dd > 0.0 ? h : 0.0;
    h = rundeWeg(h / 2.0);
    if (h >= 180.0) h -= 180.0;
    return vec3(h, s, v);
}

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    int w = int(d[0].x), h = int(d[0].y);
    vec3 c;
    int punkt = -1;
    for (int i = 0; i < int(d[4].z); ++i) {
        vec4 pt = d[22 + i];
        vec2 a = vec2(p) - pt.xy;
        if (dot(a, a) <= pt.z * pt.z) punkt = i;
    }
    if (punkt >= 0) {
        int f = int(d[22 + punkt].w);
        c = f == 0 ? vec3(255.0) : f == 1 ? vec3(0.0) : f == 2 ? vec3(255.0, 0.0, 0.0) : vec3(0.0, 0.0, 255.0);
    } else {
        ivec2 q = p;
        if (p.y >= int(d[4].x) && p.y < int(d[4].y)) q.x = grMod(q.x - int(d[7 + p.y - int(d[4].x)].x), w);
        if (grVhsBluten) {
            int ys = clamp(q.y - int(d[1].x), 0, h - 1), b = int(d[1].y);
            c = vec3(grVhsG(ivec2(clamp(q.x - b, 0, w - 1), ys)).r, grVhsG(ivec2(q.x, ys)).g,
                     grVhsG(ivec2(clamp(q.x + b, 0, w - 1), ys)).b);
        } else {
            c = grVhsG(q);
        }
    }
    vec3 hsv = grVhsHsv(c);
    hsv.y = min(roundEven(hsv.y * d[3].y), 255.0);
    hsv.z = min(roundEven(abs(hsv.z * 1.05 - 5.0)), 255.0);
    c = grRgb(hsv);
    c = min(roundEven(c * d[3].z), 255.0);
    for (int i = 0; i < int(d[4].w); ++i) {
        vec4 fl = d[32 + i];
        if (p.y >= int(fl.x) && p.y < int(fl.y)) c = min(roundEven(c * fl.z), 255.0);
    }
    farbe = grAus(c);
}
